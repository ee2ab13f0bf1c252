#pragma once

#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "Island/CompactIsland.hpp"

namespace corvane {

class IslandUiState;
class SessionOrder;

// The facts the compact island chooses from, read from the session table's order index, the neighbours that are
// there and the island's UI state. A neighbour that is absent contributes nothing. Pure reading.
CompactIslandInput compactIslandInput(const SessionOrder* sessions, const IslandEnvironment& environment,
                                      const IslandUiState& ui);

}  // namespace corvane
