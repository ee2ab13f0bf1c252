/*
 * Finds which destination a point on the tray's rail falls on, counting tiles and gaps upwards
 * from the bottom.
 */
#include "CorvaneApp/IslandController/TrayRailLayout.hpp"

namespace corvane {

std::optional<TrayRailDestination> TrayRailLayout::destination(double x, double y, double width, double height,
                                                               bool hasDestinations) {
    if (x < 0 || y < 0 || x > width || y > height) return std::nullopt;
    // With no destinations to tell apart, the whole rail is one airDrop target.
    if (!hasDestinations) return TrayRailDestination::airDrop;
    const double fromBottom = height - y;
    if (fromBottom <= tile) return TrayRailDestination::trash;
    if (fromBottom < tile + gap) return std::nullopt;
    if (fromBottom <= 2 * tile + gap) return TrayRailDestination::downloads;
    // The topmost zone has no upper limit but the rail's own height.
    if (fromBottom < 2 * (tile + gap)) return std::nullopt;
    return TrayRailDestination::airDrop;
}

}  // namespace corvane
