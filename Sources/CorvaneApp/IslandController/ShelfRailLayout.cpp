/*
 * Maps a point on the rail to a destination by its height above the bottom edge: trash, downloads,
 * then airDrop for everything higher.
 */
#include "CorvaneApp/IslandController/ShelfRailLayout.hpp"

namespace corvane {

std::optional<ShelfRailDestination> ShelfRailLayout::destination(double x, double y, double width, double height,
                                                                 bool hasDestinations) {
    if (x < 0 || y < 0 || x > width || y > height) return std::nullopt;
    if (!hasDestinations) return ShelfRailDestination::airDrop;
    const double fromBottom = height - y;
    if (fromBottom <= tile) return ShelfRailDestination::trash;
    // Points strictly inside a gap hit nothing; the edges count as tile.
    if (fromBottom < tile + gap) return std::nullopt;
    if (fromBottom <= 2 * tile + gap) return ShelfRailDestination::downloads;
    if (fromBottom < 2 * (tile + gap)) return std::nullopt;
    return ShelfRailDestination::airDrop;
}

}  // namespace corvane
