/*
 * Gives each tab its localized title and splits a tab list into the top bar's two sides.
 */
#include "CorvaneApp/IslandRules/IslandTabs.hpp"

#include "Text/Localization.hpp"

namespace corvane {

std::string label(IslandTab tab) {
    switch (tab) {
        case IslandTab::home:
            return l10n::tr("Home");
        case IslandTab::dashboard:
            return l10n::tr("Dashboard");
        case IslandTab::shelf:
            return l10n::tr("Shelf");
        case IslandTab::clipboard:
            return l10n::tr("Clipboard");
        case IslandTab::calls:
            return l10n::tr("Calls");
        case IslandTab::agents:
            return l10n::tr("Agents");
    }
    // Reached only by a value without a case above, which gets an empty title.
    return {};
}

std::pair<std::vector<IslandTab>, std::vector<IslandTab>> topBarSides(const std::vector<IslandTab>& tabs) {
    std::pair<std::vector<IslandTab>, std::vector<IslandTab>> sides;
    // Home, agents, shelf becomes home and shelf on the first side and agents on the second.
    for (IslandTab tab : tabs) (tab == IslandTab::agents ? sides.second : sides.first).push_back(tab);
    return sides;
}

}  // namespace corvane
