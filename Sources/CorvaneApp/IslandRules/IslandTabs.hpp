#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Island/IslandNeighbours.hpp"

namespace corvane {

// The tab's title in the top bar, localized.
std::string label(IslandTab tab);
// The top bar's two sides: every tab but the agents tab on the leading side, in the list's order;
// the agents tab, as often as the list holds it, on the trailing side.
std::pair<std::vector<IslandTab>, std::vector<IslandTab>> topBarSides(const std::vector<IslandTab>& tabs);

}  // namespace corvane
