#pragma once

#include <optional>

#include "Island/IslandNeighbours.hpp"

namespace corvane {

// The shelf's rail beside the open shelf: Downloads in the top half, Trash in the bottom half, a
// gap between them. Points are rail-local with the origin at the rail's top left. The rail view
// draws its rows from these numbers and the island controller hit-tests drops with destination(),
// so the two agree.
struct ShelfRailLayout {
    static constexpr double gap = 8;
    static constexpr double railWidth = 104;

    // The height of each of the two rows in a rail `height` high.
    static double rowHeight(double height);

    // The destination under (x, y) in a rail `width` × `height`. An empty shelf has nothing to send
    // anywhere, so without destinations the rail gives none. Otherwise the top row is Downloads and
    // the bottom row Trash; the gap and points outside the rail give none.
    static std::optional<ShelfRailDestination> destination(double x, double y, double width, double height,
                                                           bool hasDestinations);
};

}  // namespace corvane
