#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <string_view>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

namespace corvane {

// What the main window shows for its place, and where it opens. Pure.
struct MainWindowRules {
    // The sidebar entry highlighted for the settings model's page.
    static SettingsPane highlightedEntry(SettingsPane pane) { return folded(pane); }

    // The Calls page can be shown when call notes are on and the window has a call library.
    static bool callsAvailable(bool callNotesOn, bool hasLibrary) { return callNotesOn && hasLibrary; }
    static bool callsIsPlace(bool callsAvailable, bool showsCalls) { return callsAvailable && showsCalls; }

    enum class Detail { settingsColumn, callsPage };
    // The Calls page while it is the place and the search text is blank (spaces and tabs only);
    // otherwise the settings column, which shows the page or the search results.
    static Detail detail(bool callsIsPlace, std::string_view query);

    enum class SearchTarget { callsPage, sidebar };
    // Where the search shortcut sends the focus.
    static SearchTarget searchTarget(bool callsIsPlace) {
        return callsIsPlace ? SearchTarget::callsPage : SearchTarget::sidebar;
    }

    // Where a window of `size` opens on a screen whose free area is `visible` (y grows downwards):
    // centred from left to right; its centre 8 % of the free height above the free area's middle,
    // yet never with its top above the free area nor its bottom below it; whole pixels, halves
    // rounded away from zero.
    static QPoint centredOrigin(const QRect& visible, const QSize& size);
};

}  // namespace corvane
