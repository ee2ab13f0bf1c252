#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "WindowLayouts/WindowLayout.hpp"

namespace corvane {

// The geometry of the layout grid beside a window's zoom button: its cells, where the panel goes,
// whether the pointer still holds it and which cell lies under a point. `panel`, `button` and the
// points are in screen space; the cells' frames are panel-relative with y downward, ready to lay out.
struct WindowButtonPicker {
    // What a cell does: a layout, or centring the window at its size.
    struct Pick {
        std::optional<WindowLayout> layout;  // none: centre
        bool operator==(const Pick&) const = default;
        static Pick of(WindowLayout l) { return {l}; }
        static Pick centre() { return {}; }
        bool isCentre() const { return !layout; }
        // The cell's miniature in the unit square, y upward.
        LayoutRect unitFrame() const;
    };
    struct Tile {
        Pick pick;
        LayoutRect frame;  // panel-relative, y downward
    };

    static constexpr double kWidth = 222;
    static constexpr double kPadding = 10;
    static constexpr double kTileHeight = 30;
    static constexpr double kTileGap = 6;
    static constexpr double kGap = 6;
    static constexpr double kSlack = 16;
    static constexpr LayoutSize kSize{222, 158};

    LayoutRect panel;
    LayoutRect button;
    std::vector<Tile> tiles;

    WindowButtonPicker(const LayoutRect& button, const LayoutRect& visible, const std::vector<LayoutRect>& avoiding);

    // The picks row by row, top to bottom.
    static const std::vector<std::vector<Pick>>& rows();
    static LayoutRect place(LayoutSize size, const LayoutRect& button, const LayoutRect& visible,
                            const std::vector<LayoutRect>& avoiding);

    bool holds(LayoutPoint p) const;
    std::optional<Pick> pick(LayoutPoint p) const;

    bool operator==(const WindowButtonPicker& other) const { return panel == other.panel && button == other.button; }
};

}  // namespace corvane
