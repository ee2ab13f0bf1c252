#pragma once

#include <optional>

#include "Island/IslandNeighbours.hpp"

namespace corvane {

// The shelf's rail beside the open shelf: AirDrop on top, then Downloads, then Trash at the bottom.
// Points are rail-local with the origin at the rail's top left. The rail view draws its rows from
// these numbers and the island controller hit-tests drops with destination(), so the two agree.
struct ShelfRailLayout {
    static constexpr double tile = 28;
    static constexpr double gap = 8;
    static constexpr double railWidth = 104;

    // The destination under (x, y) in a rail `width` × `height`. With no destinations the whole
    // rail is AirDrop; otherwise the bottom tile is Trash, the one above the gap Downloads, and
    // everything above the next gap AirDrop. The gaps and points outside the rail give none.
    static std::optional<ShelfRailDestination> destination(double x, double y, double width, double height,
                                                           bool hasDestinations);
};

}  // namespace corvane
