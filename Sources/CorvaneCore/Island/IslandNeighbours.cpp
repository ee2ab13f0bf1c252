#include "Island/IslandNeighbours.hpp"

#include "Text/Localization.hpp"

namespace corvane {

std::string CallNotesPanel::notesLater() { return l10n::tr("Call saved, notes later"); }
std::string CallNotesPanel::tooLittleSaid() { return l10n::tr("Not enough was said for notes"); }

std::string_view toString(NotchTab tab) {
    switch (tab) {
        case NotchTab::home:
            return "home";
        case NotchTab::dashboard:
            return "dashboard";
        case NotchTab::tray:
            return "tray";
        case NotchTab::clipboard:
            return "clipboard";
        case NotchTab::calls:
            return "calls";
        case NotchTab::agents:
            return "agents";
    }
    return "home";
}

std::optional<NotchTab> parseNotchTab(std::string_view text) {
    for (NotchTab tab : kAllNotchTabs)
        if (toString(tab) == text) return tab;
    return std::nullopt;
}

std::string_view toString(TrayRailDestination destination) {
    switch (destination) {
        case TrayRailDestination::airDrop:
            return "airDrop";
        case TrayRailDestination::downloads:
            return "downloads";
        case TrayRailDestination::trash:
            return "trash";
    }
    return "airDrop";
}

std::optional<TrayRailDestination> parseTrayRailDestination(std::string_view text) {
    for (TrayRailDestination destination : kAllTrayRailDestinations)
        if (toString(destination) == text) return destination;
    return std::nullopt;
}

}  // namespace corvane
