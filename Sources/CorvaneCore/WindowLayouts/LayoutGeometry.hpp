#pragma once

namespace corvane {

// Points and rectangles of the window layouts. Unless a type's comment says otherwise they are in
// screen space: the origin at the bottom left of the first screen, y growing upward, so a
// rectangle's maxY is its top edge. Containment is half-open (minX ≤ x < maxX, minY ≤ y < maxY).
struct LayoutPoint {
    double x = 0;
    double y = 0;
    bool operator==(const LayoutPoint&) const = default;
};

struct LayoutSize {
    double width = 0;
    double height = 0;
    bool operator==(const LayoutSize&) const = default;
};

struct LayoutRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    LayoutSize size() const { return {width, height}; }
    bool contains(LayoutPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Whether the two share an area that is not empty.
    bool intersects(const LayoutRect& other) const;
    // The area both cover; 0 when they do not meet.
    double overlapArea(const LayoutRect& other) const;
    LayoutRect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
    bool operator==(const LayoutRect&) const = default;
};

// Rounds to the nearest whole point, halves away from zero.
double roundPoint(double value);

}  // namespace corvane
