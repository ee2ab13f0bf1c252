#include "Shelf/ShelfRailLayout.hpp"

namespace corvane {

std::optional<ShelfRailDestination> ShelfRailLayout::destination(double x, double y, double width, double height,
                                                                 bool hasDestinations) {
    if (x < 0 || y < 0 || x > width || y > height) return std::nullopt;
    if (!hasDestinations) return ShelfRailDestination::shareTile;
    // Each band holds its top edge; the gap under a band starts at that band's bottom edge.
    if (y >= height - tile) return ShelfRailDestination::trash;
    if (y >= height - tile - gap) return std::nullopt;
    if (y >= height - 2 * tile - gap) return ShelfRailDestination::downloads;
    if (y >= height - 2 * (tile + gap)) return std::nullopt;
    return ShelfRailDestination::shareTile;
}

}  // namespace corvane
