#pragma once

#include <optional>
#include <vector>

#include "WindowLayouts/WindowLayout.hpp"

namespace corvane {

// Recognises, from samples of the pointer and of the front window's frame during one press of the
// left button, that the press is dragging that window by its title bar, and not resizing it,
// selecting text or dragging something else. Screen space.
struct WindowDrag {
    static constexpr double kThreshold = 3;
    static constexpr double kTitleBand = 60;

    bool isMovingWindow = false;
    bool isPressed = false;
    std::optional<LayoutPoint> baselinePointer;
    std::optional<LayoutRect> baselineWindow;

    void pressed();
    // True exactly once: on the sample that recognises the move.
    bool sample(LayoutPoint pointer, const std::optional<LayoutRect>& window);
    void released();

    bool operator==(const WindowDrag&) const = default;
};

// The strip of the fourteen layouts that opens under the island while a window is dragged up to it:
// where it lies, when the pointer reaches it, holds it, and which layout is under the pointer.
// `panel` and `screen` are in screen space; the tiles are panel-relative with y downward.
struct WindowLayoutPicker {
    struct Tile {
        WindowLayout layout;
        LayoutRect frame;
    };

    static constexpr LayoutSize kTileSize{46, 30};
    static constexpr double kTileGap = 6;
    static constexpr double kGroupGap = 14;
    static constexpr double kPadding = 10;
    static constexpr double kDrop = 6;
    static constexpr double kSlack = 28;

    LayoutRect panel;
    LayoutRect screen;
    double notchHeight = 0;
    std::vector<Tile> tiles;

    // `notchHeight`: the height of the band at the top of the island's screen that the island
    // stands in (the top panel's height on Linux).
    WindowLayoutPicker(const LayoutRect& screen, double notchHeight);

    bool reaches(LayoutPoint p) const;
    bool holds(LayoutPoint p) const;
    std::optional<WindowLayout> layout(LayoutPoint p) const;

    bool operator==(const WindowLayoutPicker& other) const {
        return panel == other.panel && screen == other.screen && notchHeight == other.notchHeight;
    }
};

}  // namespace corvane
