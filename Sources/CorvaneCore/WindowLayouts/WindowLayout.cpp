/*
 * Describes the window layouts in one table and derives everything else from it: the picker's
 * order, stored names, shown names, groups and rectangles. Each layout is a span of equal columns
 * and rows, which frame turns into screen points and unitFrame into fractions of a unit square.
 * placement and centred do not use the table; they position a window that keeps its size.
 */
#include "WindowLayouts/WindowLayout.hpp"

#include <algorithm>

#include "Text/Localization.hpp"

namespace corvane::WindowLayouts {

namespace {

// A span reads as cells, first, count: columns {3, 1, 2} means thirds, starting at the second and
// two wide. Rows are counted from the top, although y grows upward.
struct Facts {
    WindowLayout layout;
    // The exact, case-sensitive text that toString writes and parseWindowLayout reads back;
    // changing it makes text written earlier unreadable.
    const char* raw;
    // Passed to l10n::tr on each call to name, so it serves as the lookup text for the
    // translation.
    const char* name;
    int group;
    LayoutSpan columns;
    LayoutSpan rows;
};

// Each entry must stand at the index equal to its enum value, because facts() looks it up by that
// value. The same order is what pickerOrder returns, so entries cannot be rearranged here alone.
constexpr std::array<Facts, 14> kFacts{{
    {WindowLayout::leftHalf, "leftHalf", "Left half", 0, {2, 0, 1}, {1, 0, 1}},
    {WindowLayout::rightHalf, "rightHalf", "Right half", 0, {2, 1, 1}, {1, 0, 1}},
    {WindowLayout::topHalf, "topHalf", "Top half", 0, {1, 0, 1}, {2, 0, 1}},
    {WindowLayout::bottomHalf, "bottomHalf", "Bottom half", 0, {1, 0, 1}, {2, 1, 1}},
    {WindowLayout::topLeftQuarter, "topLeftQuarter", "Top left quarter", 1, {2, 0, 1}, {2, 0, 1}},
    {WindowLayout::topRightQuarter, "topRightQuarter", "Top right quarter", 1, {2, 1, 1}, {2, 0, 1}},
    {WindowLayout::bottomLeftQuarter, "bottomLeftQuarter", "Bottom left quarter", 1, {2, 0, 1}, {2, 1, 1}},
    {WindowLayout::bottomRightQuarter, "bottomRightQuarter", "Bottom right quarter", 1, {2, 1, 1}, {2, 1, 1}},
    {WindowLayout::leftThird, "leftThird", "Left third", 2, {3, 0, 1}, {1, 0, 1}},
    {WindowLayout::centerThird, "centerThird", "Middle third", 2, {3, 1, 1}, {1, 0, 1}},
    {WindowLayout::rightThird, "rightThird", "Right third", 2, {3, 2, 1}, {1, 0, 1}},
    {WindowLayout::leftTwoThirds, "leftTwoThirds", "Left two thirds", 3, {3, 0, 2}, {1, 0, 1}},
    {WindowLayout::rightTwoThirds, "rightTwoThirds", "Right two thirds", 3, {3, 1, 2}, {1, 0, 1}},
    {WindowLayout::fullScreen, "fullScreen", "Whole screen", 4, {1, 0, 1}, {1, 0, 1}},
}};

const Facts& facts(WindowLayout layout) { return kFacts[static_cast<std::size_t>(layout)]; }

}  // namespace

const std::array<WindowLayout, 14>& pickerOrder() {
    static const std::array<WindowLayout, 14> order = [] {
        std::array<WindowLayout, 14> out{};
        for (std::size_t i = 0; i < kFacts.size(); ++i) out[i] = kFacts[i].layout;
        return out;
    }();
    return order;
}

std::string toString(WindowLayout layout) { return facts(layout).raw; }

std::optional<WindowLayout> parseWindowLayout(std::string_view text) {
    for (const Facts& f : kFacts)
        if (text == f.raw) return f.layout;
    return std::nullopt;
}

LayoutSpan span(WindowLayout layout) { return facts(layout).columns; }
LayoutSpan rowSpan(WindowLayout layout) { return facts(layout).rows; }
int group(WindowLayout layout) { return facts(layout).group; }
std::string name(WindowLayout layout) { return l10n::tr(facts(layout).name); }

LayoutRect frame(WindowLayout layout, const LayoutRect& r) {
    const LayoutSpan c = span(layout);
    const LayoutSpan k = rowSpan(layout);
    // Outer edges are taken from the rectangle unrounded, and inner ones are rounded from the same
    // formula for both neighbours, so layouts meet without gap or overlap. A width of 1000 from x
    // = 0 is cut at 333 and 667, giving thirds of 333, 334 and 333.
    const double left = c.first == 0 ? r.minX() : roundPoint(r.minX() + r.width * c.first / c.cells);
    const double right =
        c.first + c.count == c.cells ? r.maxX() : roundPoint(r.minX() + r.width * (c.first + c.count) / c.cells);
    const double top = k.first == 0 ? r.maxY() : roundPoint(r.maxY() - r.height * k.first / k.cells);
    // Takes the row span as one cell high, which holds for every entry in the table; unitFrame
    // relies on it too.
    const double bottom = k.first + 1 == k.cells ? r.minY() : roundPoint(r.maxY() - r.height * (k.first + 1) / k.cells);
    return {left, bottom, right - left, top - bottom};
}

LayoutRect unitFrame(WindowLayout layout) {
    const LayoutSpan c = span(layout);
    const LayoutSpan k = rowSpan(layout);
    // Turns the row counted from the top into a bottom edge: the top half gives 1 - 0 - 0.5 = 0.5.
    return {double(c.first) / c.cells, 1.0 - double(k.first) / k.cells - 1.0 / k.cells, double(c.count) / c.cells,
            1.0 / k.cells};
}

// Centres a window of size s on a, then moves it into b without resizing it.
LayoutRect placement(LayoutSize s, const LayoutRect& a, const LayoutRect& b) {
    double x = roundPoint(a.midX() - s.width / 2);
    x = std::min(x, b.maxX() - s.width);
    // The left edge is applied last, so a window wider than b sticks out on the right.
    x = std::max(x, b.minX());
    double y = roundPoint(a.midY() - s.height / 2);
    y = std::max(y, b.minY());
    // Here the top edge is applied last: a window 900 high in an area from 0 to 800 gets y = -100,
    // keeping its top at 800 and running out at the bottom.
    y = std::min(y, b.maxY() - s.height);
    return {x, y, s.width, s.height};
}

LayoutRect centred(LayoutSize size, const LayoutRect& rect) { return placement(size, rect, rect); }

}  // namespace corvane::WindowLayouts
