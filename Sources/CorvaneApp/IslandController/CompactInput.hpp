#pragma once

#include "CorvaneApp/IslandController/IslandEnvironment.hpp"
#include "Island/CompactIsland.hpp"

namespace corvane {

class IslandUiState;
class SessionState;

// The facts the compact island chooses from, read from the session table, the neighbours that are
// there and the island's UI state. A neighbour that is absent contributes nothing. Pure reading.
CompactIslandInput compactIslandInput(const SessionState* state, const IslandEnvironment& environment,
                                      const IslandUiState& ui);

}  // namespace corvane
