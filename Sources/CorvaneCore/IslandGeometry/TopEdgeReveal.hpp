#pragma once

#include "IslandGeometry/IslandRect.hpp"

namespace corvane::TopEdgeReveal {

// The band below the top edge that reveals the island, and the deeper band that keeps it.
inline constexpr double reach = 2;
inline constexpr double keep = 44;

// `screen` is the screen's frame; the pointer's depth is its distance below the frame's top edge.
bool isRevealed(bool was, double pointerX, double pointerY, const IslandRect& screen);
bool hoverKeeps(bool hovering, double pointerX, double pointerY, const IslandRect& screen);

}  // namespace corvane::TopEdgeReveal
