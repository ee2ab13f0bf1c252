#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "WindowLayouts/LayoutGeometry.hpp"

namespace corvane {

// The fourteen places a window can be put, in the order pickers and menus show them.
enum class WindowLayout {
    leftHalf,
    rightHalf,
    topHalf,
    bottomHalf,
    topLeftQuarter,
    topRightQuarter,
    bottomLeftQuarter,
    bottomRightQuarter,
    leftThird,
    centerThird,
    rightThird,
    leftTwoThirds,
    rightTwoThirds,
    fullScreen,
};

// A block of cells of an even grid: `count` cells of `cells`, starting at `first` (columns from the
// left, rows from the top).
struct LayoutSpan {
    int cells = 1;
    int first = 0;
    int count = 1;
    bool operator==(const LayoutSpan&) const = default;
};

namespace WindowLayouts {

// Every layout in picker order (which is also the declaration order).
const std::array<WindowLayout, 14>& pickerOrder();

std::string toString(WindowLayout layout);
// Exactly one of the fourteen names, letter case included.
std::optional<WindowLayout> parseWindowLayout(std::string_view text);

LayoutSpan span(WindowLayout layout);
LayoutSpan rowSpan(WindowLayout layout);
// Halves 0, quarters 1, thirds 2, two-thirds 3, whole screen 4.
int group(WindowLayout layout);
// The layout's title for the person, localized ("Middle third", "Whole screen").
std::string name(WindowLayout layout);

// The layout's frame inside a screen's visible frame: edges on the visible frame's edges are taken
// exactly, inner edges are rounded, so neighbours share their inner edge.
LayoutRect frame(WindowLayout layout, const LayoutRect& visible);
// The layout as a rectangle in the unit square, y upward.
LayoutRect unitFrame(WindowLayout layout);

// A rectangle of exactly `size`, centred on `anchor` as far as `bound` allows: wider than the bound
// it keeps the bound's left edge, taller it keeps the bound's top edge.
LayoutRect placement(LayoutSize size, const LayoutRect& anchor, const LayoutRect& bound);
LayoutRect centred(LayoutSize size, const LayoutRect& rect);

}  // namespace WindowLayouts

}  // namespace corvane
