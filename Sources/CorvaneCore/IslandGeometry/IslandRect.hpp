#pragma once

namespace corvane {

// A point in desktop coordinates (y downwards), in points.
struct IslandPoint {
    double x = 0;
    double y = 0;
    bool operator==(const IslandPoint&) const = default;
};

// A rectangle in desktop coordinates: x grows to the right, y grows downwards, so a screen's top
// edge is its smallest y.
struct IslandRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double left() const { return x; }
    double right() const { return x + width; }
    double top() const { return y; }
    double bottom() const { return y + height; }
    // Edges count as inside on all four sides.
    bool containsInclusive(double px, double py) const {
        return px >= left() && px <= right() && py >= top() && py <= bottom();
    }
    bool containsInclusive(IslandPoint point) const { return containsInclusive(point.x, point.y); }
    bool operator==(const IslandRect&) const = default;
};

struct IslandSize {
    double width = 0;
    double height = 0;
    bool operator==(const IslandSize&) const = default;
};

}  // namespace corvane
