/*
 * Works out overlap and rounding for the window layouts.
 */
#include "WindowLayouts/LayoutGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

bool LayoutRect::intersects(const LayoutRect& other) const {
    // The comparisons are strict, so rectangles that merely share an edge do not intersect.
    return std::min(maxX(), other.maxX()) > std::max(minX(), other.minX()) &&
           std::min(maxY(), other.maxY()) > std::max(minY(), other.minY()) && width > 0 && height > 0 &&
           other.width > 0 && other.height > 0;
}

double LayoutRect::overlapArea(const LayoutRect& other) const {
    const double w = std::min(maxX(), other.maxX()) - std::max(minX(), other.minX());
    const double h = std::min(maxY(), other.maxY()) - std::max(minY(), other.minY());
    // Both sides must be positive, or two negative ones would multiply to a false area.
    return w > 0 && h > 0 ? w * h : 0;
}

double roundPoint(double value) { return std::round(value); }

}  // namespace corvane
