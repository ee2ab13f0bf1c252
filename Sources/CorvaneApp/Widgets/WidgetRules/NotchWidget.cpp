/*
 * Gives tabs their localized names and splits a tab list between the two sides of the top bar,
 * keeping no state.
 */
#include "CorvaneApp/Widgets/WidgetRules/NotchWidget.hpp"

#include "Text/Localization.hpp"

namespace corvane {

std::string label(NotchTab tab) {
    switch (tab) {
        case NotchTab::home:
            return l10n::tr("Home");
        case NotchTab::dashboard:
            return l10n::tr("Dashboard");
        case NotchTab::tray:
            return l10n::tr("Shelf");
        case NotchTab::clipboard:
            return l10n::tr("Clipboard");
        case NotchTab::calls:
            return l10n::tr("Calls");
        case NotchTab::agents:
            return l10n::tr("Agents");
    }
    return {};
}

// Agents goes to the second list and everything else to the first, both in input order: home,
// agents, tray gives {home, tray} and {agents}.
std::pair<std::vector<NotchTab>, std::vector<NotchTab>> topBarSides(const std::vector<NotchTab>& tabs) {
    std::pair<std::vector<NotchTab>, std::vector<NotchTab>> sides;
    for (NotchTab tab : tabs) (tab == NotchTab::agents ? sides.second : sides.first).push_back(tab);
    return sides;
}

}  // namespace corvane
