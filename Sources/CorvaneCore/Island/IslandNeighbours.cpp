/*
 * Supplies the call notes texts and maps tabs and shelf destinations to text and back. The parsers
 * compare the text exactly with toString over the list of all values, so a new enumerator must be
 * added to both its switch and its list to survive a round trip.
 */
#include "Island/IslandNeighbours.hpp"

#include "Text/Localization.hpp"

namespace corvane {

std::string CallNotesGlance::tooLittleSaidText() { return l10n::tr("Not enough was said for notes"); }
std::string CallNotesGlance::laterText() { return l10n::tr("Call saved, notes later"); }
std::string CallNotesGlance::notWrittenText() { return l10n::tr("Notes not written"); }

std::string_view toString(IslandTab tab) {
    switch (tab) {
        case IslandTab::home:
            return "home";
        case IslandTab::dashboard:
            return "dashboard";
        case IslandTab::shelf:
            // The parser therefore accepts "tray" for this tab and gives none for "shelf".
            return "tray";
        case IslandTab::clipboard:
            return "clipboard";
        case IslandTab::calls:
            return "calls";
        case IslandTab::agents:
            return "agents";
    }
    // Reached only by a value without a case above; its text would then parse back as the home
    // tab.
    return "home";
}

std::optional<IslandTab> parseIslandTab(std::string_view text) {
    for (IslandTab tab : kAllIslandTabs)
        if (toString(tab) == text) return tab;
    return std::nullopt;
}

std::string_view toString(ShelfRailDestination destination) {
    switch (destination) {
        case ShelfRailDestination::downloads:
            return "downloads";
        case ShelfRailDestination::trash:
            return "trash";
    }
    return "downloads";
}

std::optional<ShelfRailDestination> parseShelfRailDestination(std::string_view text) {
    for (ShelfRailDestination destination : kAllShelfRailDestinations)
        if (toString(destination) == text) return destination;
    return std::nullopt;
}

std::string_view tabSymbol(IslandTab tab) {
    switch (tab) {
        case IslandTab::dashboard:
            return "square.grid.2x2.fill";
        case IslandTab::shelf:
            return "tray.fill";
        case IslandTab::clipboard:
            return "list.clipboard.fill";
        case IslandTab::calls:
            return "phone.fill";
        case IslandTab::agents:
            return "sparkle";
        case IslandTab::home:
            break;
    }
    // Home breaks out of the switch to here, so a caller must be ready for an empty symbol.
    return {};
}

}  // namespace corvane
