#pragma once

#include <optional>

#include "WindowLayouts/LayoutGeometry.hpp"
#include "WindowLayouts/WindowLayoutAction.hpp"

namespace corvane {

// The small drawings of a layout: a tile's miniature and a menu item's icon.
namespace LayoutMiniature {

// Where a tile of width × height draws the miniature of `unit` (unit square, y upward): inside the
// cell inset by 3, as a rectangle measured from the cell's top left, y downward. Neighbouring
// miniatures keep a hairline gap where they meet; edges on the cell's inset are not shortened.
LayoutRect inTile(const LayoutRect& unit, double width, double height);

// A menu icon of width × height, in its own coordinates with y upward.
struct MenuIcon {
    LayoutRect outline;  // stroked, corner radius 2.5
    LayoutRect inner;
    LayoutRect part;  // filled, corner radius 1
};
// Put it back has no drawn icon (it shows a symbol): none for it.
std::optional<MenuIcon> menuIcon(const WindowLayoutAction& action, double width = 18, double height = 12);

}  // namespace LayoutMiniature

}  // namespace corvane
