/*
 * Lays out the grid of window layouts beside a button and answers pointer questions about it. The
 * constructor places the panel first and then fills the tiles row by row from rows(). Afterwards
 * holds tells whether the pointer is still near enough, and pick turns a screen point into a cell
 * by converting it to the tiles' downward coordinates.
 */
#include "WindowLayouts/WindowButtonPicker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

LayoutRect WindowButtonPicker::Pick::unitFrame() const {
    if (layout) return WindowLayouts::unitFrame(*layout);
    return {0.25, 0.25, 0.5, 0.5};
}

const std::vector<std::vector<WindowButtonPicker::Pick>>& WindowButtonPicker::rows() {
    using L = WindowLayout;
    // pick() clamps its row index to 0 through 3, and kSize.height is exactly 2 × 10 + 4 × 30 + 3
    // × 6 = 158, so adding or removing a row means changing both.
    static const std::vector<std::vector<Pick>> all{
        {Pick::of(L::leftHalf), Pick::of(L::rightHalf), Pick::of(L::topHalf), Pick::of(L::bottomHalf)},
        {Pick::of(L::topLeftQuarter), Pick::of(L::topRightQuarter), Pick::of(L::bottomLeftQuarter),
         Pick::of(L::bottomRightQuarter)},
        {Pick::of(L::leftThird), Pick::of(L::centerThird), Pick::of(L::rightThird)},
        {Pick::of(L::leftTwoThirds), Pick::of(L::rightTwoThirds), Pick::centre(), Pick::of(L::fullScreen)},
    };
    return all;
}

WindowButtonPicker::WindowButtonPicker(const LayoutRect& buttonFrame, const LayoutRect& visible,
                                       const std::vector<LayoutRect>& avoiding)
    : panel(place(kSize, buttonFrame, visible, avoiding)), button(buttonFrame) {
    const auto& all = rows();
    for (std::size_t r = 0; r < all.size(); ++r) {
        const auto n = static_cast<double>(all[r].size());
        // The tiles of a row share what padding and gaps leave: four tiles get (222 - 20 - 18) / 4
        // = 46 each, three get about 63.3.
        const double w = (kWidth - 2 * kPadding - (n - 1) * kTileGap) / n;
        for (std::size_t j = 0; j < all[r].size(); ++j)
            tiles.push_back({all[r][j],
                             {kPadding + double(j) * (w + kTileGap), kPadding + double(r) * (kTileHeight + kTileGap), w,
                              kTileHeight}});
    }
}

LayoutRect WindowButtonPicker::place(LayoutSize size, const LayoutRect& button, const LayoutRect& visible,
                                     const std::vector<LayoutRect>& avoiding) {
    double x = button.minX();
    double y = button.minY() - kGap - size.height;
    // The panel goes below the button by default; when that would pass the bottom of the visible
    // area it goes above.
    if (y < visible.minY()) y = button.maxY() + kGap;
    std::vector<LayoutRect> passed;
    // Each pass steps right past one obstacle, and the new place has to be tested against all of
    // them again. Bounding the passes by the number of obstacles makes the loop end.
    for (std::size_t pass = 0; pass < avoiding.size(); ++pass) {
        const LayoutRect here{x, y, size.width, size.height};
        auto hit =
            std::find_if(avoiding.begin(), avoiding.end(), [&](const LayoutRect& r) { return r.intersects(here); });
        if (hit == avoiding.end()) break;
        passed.push_back(*hit);
        x = hit->maxX() + kGap;
    }
    // Only what was stepped past sends the panel to the other side; a button near the edge with
    // nothing beside it is left to the clamp, which keeps the panel flush with the edge.
    if (!passed.empty() && x + size.width > visible.maxX()) {
        double m = button.minX();
        for (const LayoutRect& r : passed) m = std::min(m, r.minX());
        x = m - kGap - size.width;
    }
    // The minimum edge is applied last on both axes, so a panel larger than the visible area keeps
    // its left and bottom edges inside.
    x = std::max(visible.minX(), std::min(visible.maxX() - size.width, x));
    y = std::max(visible.minY(), std::min(visible.maxY() - size.height, y));
    return {x, y, size.width, size.height};
}

bool WindowButtonPicker::holds(LayoutPoint p) const {
    // One box around button and panel together, so the pointer can cross the gap between them
    // without losing the panel.
    const double minX = std::min(button.minX(), panel.minX()) - kSlack;
    const double maxX = std::max(button.maxX(), panel.maxX()) + kSlack;
    const double minY = std::min(button.minY(), panel.minY()) - kSlack;
    const double maxY = std::max(button.maxY(), panel.maxY()) + kSlack;
    return LayoutRect{minX, minY, maxX - minX, maxY - minY}.contains(p);
}

std::optional<WindowButtonPicker::Pick> WindowButtonPicker::pick(LayoutPoint p) const {
    if (!panel.contains(p)) return std::nullopt;
    const double rowStep = kTileHeight + kTileGap;
    // Adding half a gap puts the border between rows in the middle of the gap: 43 points below the
    // panel's top gives (43 - 10 + 3) / 36 = 1, the second row. The bottom padding can reach 4,
    // which the clamp turns into the last row.
    int r = static_cast<int>(std::trunc((panel.maxY() - p.y - kPadding + kTileGap / 2) / rowStep));
    r = std::clamp(r, 0, 3);
    const double rowTop = kPadding + rowStep * r;
    std::vector<const Tile*> row;
    // Rows differ in length, so tiles are matched by their top edge, with half a point of
    // tolerance, and not by index.
    for (const Tile& t : tiles)
        if (std::abs(t.frame.y - rowTop) <= 0.5) row.push_back(&t);
    const double x = p.x - panel.minX();
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i + 1 < row.size()) {
            // Neighbouring cells split their gap in the middle, while the first and last cells
            // also take the side padding.
            const double boundary = (row[i]->frame.maxX() + row[i + 1]->frame.minX()) / 2;
            if (x < boundary) return row[i]->pick;
        } else if (x < panel.width) {
            return row[i]->pick;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
