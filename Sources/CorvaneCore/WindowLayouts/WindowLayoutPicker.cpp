/*
 * Decides whether a press of the button is moving a window, and which layout of the strip lies
 * under the pointer. WindowDrag carries state from sample to sample, so pressed() has to come
 * before the first sample(), and released() clears everything. The picker works out its geometry
 * once in the constructor, and its queries only read it.
 */
#include "WindowLayouts/WindowLayoutPicker.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

void WindowDrag::pressed() {
    *this = WindowDrag{};
    isPressed = true;
}

void WindowDrag::released() { *this = WindowDrag{}; }

bool WindowDrag::sample(LayoutPoint p, const std::optional<LayoutRect>& window) {
    if (!isPressed || isMovingWindow || !window) return false;
    const LayoutRect& w = *window;
    if (!baselinePointer || !baselineWindow) {
        // Screen y grows upward, so the band is the top 60 of the window. Without a baseline no
        // move can be recognised.
        if (w.minX() <= p.x && p.x <= w.maxX() && p.y <= w.maxY() && w.maxY() - p.y <= kTitleBand) {
            baselinePointer = p;
            baselineWindow = w;
        }
        return false;
    }
    // A size change of 1 or more restarts the measurement, so an edge moved by resizing doesn't
    // count as travel.
    if (std::abs(w.width - baselineWindow->width) >= 1 || std::abs(w.height - baselineWindow->height) >= 1) {
        baselinePointer = p;
        baselineWindow = w;
        return false;
    }
    const double dx = w.minX() - baselineWindow->minX();
    const double dy = w.minY() - baselineWindow->minY();
    if (std::hypot(dx, dy) < kThreshold) return false;
    const double px = p.x - baselinePointer->x;
    const double py = p.y - baselinePointer->y;
    // The window may lag the pointer by 30% of its travel, but at least 12: after (30, 40) the
    // travel is 50 and the tolerance 15.
    const double t = std::max(0.3 * std::hypot(px, py), 12.0);
    if (std::abs(dx - px) > t) return false;
    const bool followsVertically = std::abs(dy - py) <= t;
    // Accepts a window that stays at its height while the pointer goes on upward; the threshold
    // must then be met sideways.
    const bool heldAtTop = std::abs(dy) < 1 && py > 0;
    if (!followsVertically && !heldAtTop) return false;
    isMovingWindow = true;
    return true;
}

WindowLayoutPicker::WindowLayoutPicker(const LayoutRect& screenFrame, double notch)
    : screen(screenFrame), notchHeight(notch) {
    double x = kPadding;
    const auto& order = WindowLayouts::pickerOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        tiles.push_back({order[i], {x, kPadding, kTileSize.width, kTileSize.height}});
        if (i + 1 < order.size())
            x += kTileSize.width +
                 (WindowLayouts::group(order[i + 1]) == WindowLayouts::group(order[i]) ? kTileGap : kGroupGap);
    }
    const double width = x + kTileSize.width + kPadding;
    const double height = kPadding + kTileSize.height + kPadding;
    panel = {roundPoint(screen.midX() - width / 2), screen.maxY() - notchHeight - kDrop - height, width, height};
}

bool WindowLayoutPicker::reaches(LayoutPoint p) const {
    return p.y >= screen.maxY() - notchHeight - kDrop - 4 && std::abs(p.x - screen.midX()) <= panel.width / 2;
}

bool WindowLayoutPicker::holds(LayoutPoint p) const {
    if (reaches(p)) return true;
    const double minX = panel.minX() - kSlack;
    const double maxX = panel.maxX() + kSlack;
    const double minY = panel.minY() - kSlack;
    return p.x >= minX && p.x < maxX && p.y >= minY && p.y < screen.maxY();
}

std::optional<WindowLayout> WindowLayoutPicker::layout(LayoutPoint p) const {
    if (p.y < panel.minY() || p.x < panel.minX() || p.x >= panel.maxX() || tiles.empty()) return std::nullopt;
    const double x = p.x - panel.minX();
    for (std::size_t i = 0; i + 1 < tiles.size(); ++i) {
        // Gaps are split in the middle: the first tile ends at 56, the second starts at 62, so the
        // choice changes at 59.
        const double boundary = (tiles[i].frame.maxX() + tiles[i + 1].frame.minX()) / 2;
        if (x < boundary) return tiles[i].layout;
    }
    return tiles.back().layout;
}

}  // namespace corvane
