#include "Shelf/ShelfRailLayout.hpp"

#include <algorithm>

namespace corvane {

double ShelfRailLayout::rowHeight(double height) { return std::max(0.0, (height - gap) / 2); }

std::optional<ShelfRailDestination> ShelfRailLayout::destination(double x, double y, double width, double height,
                                                                 bool hasDestinations) {
    if (!hasDestinations) return std::nullopt;
    if (x < 0 || y < 0 || x > width || y > height) return std::nullopt;
    // Each row holds its top edge; the gap starts at the top row's bottom edge.
    const double row = rowHeight(height);
    if (y >= height - row) return ShelfRailDestination::trash;
    if (y >= row) return std::nullopt;
    return ShelfRailDestination::downloads;
}

}  // namespace corvane
