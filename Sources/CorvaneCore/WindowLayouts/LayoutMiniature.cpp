/*
 * Scales a layout's unit rectangle into a tile miniature or a menu icon.
 */
#include "WindowLayouts/LayoutMiniature.hpp"

namespace corvane::LayoutMiniature {

LayoutRect inTile(const LayoutRect& unit, double width, double height) {
    // Takes off the inset of 3 on both sides.
    const double w = width - 6;
    const double h = height - 6;
    const double mw = w * unit.width - (unit.width < 1 ? 1 : 0);
    const double mh = h * unit.height - (unit.height < 1 ? 1 : 0);
    const double left = 3 + w * unit.minX() + (unit.minX() > 0 ? 0.5 : 0);
    // Flips the axis: a unit maxY of 1 lands on the cell's top inset.
    const double top = 3 + h * (1 - unit.maxY()) + (unit.maxY() < 1 ? 0.5 : 0);
    return {left, top, mw, mh};
}

std::optional<MenuIcon> menuIcon(const WindowLayoutAction& action, double width, double height) {
    if (action.isRestore()) return std::nullopt;
    MenuIcon icon;
    icon.outline = LayoutRect{0, 0, width, height}.insetBy(0.5, 0.5);
    icon.inner = icon.outline.insetBy(2, 2);
    const LayoutRect& in = icon.inner;
    if (auto layout = action.layoutValue()) {
        const LayoutRect u = WindowLayouts::unitFrame(*layout);
        icon.part = {in.minX() + in.width * u.x, in.minY() + in.height * u.y, in.width * u.width, in.height * u.height};
    } else {
        // An action without a layout gets a centred box. At 18 × 12 the inner frame is 13 × 7 and
        // the box 6.5 × 4.2.
        icon.part = in.insetBy(in.width / 4, in.height / 5);
    }
    return icon;
}

}  // namespace corvane::LayoutMiniature
