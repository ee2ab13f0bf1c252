#pragma once

#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <optional>

#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane {

// What the items of the application's menus do. An action left empty does nothing (its part of
// the application is not there).
struct MenuActions {
    std::function<void()> togglePanel;
    std::function<void()> openSettings;
    std::function<void()> openCallNotes;
    std::function<void()> pressNotesButton;
    std::function<void()> addRecording;
    std::function<void()> openOnboarding;
    std::function<void()> checkForUpdates;
    std::function<void()> seedDemo;
    std::function<void()> quit;
    std::function<void()> openWebsite;
    std::function<void()> openAllFeatures;
    std::function<void()> emailUs;
    std::function<void()> copyEmailAddress;
};

// Decided once, when the status menu is built.
struct StatusMenuOptions {
    bool offersUpdates = false;  // the updater exists and reports itself available
    bool demoMode = false;
};

// What the status menu follows each time it opens.
struct StatusMenuState {
    bool callNotesOn = false;
    // The note-taking flow's button; none while there is no flow.
    std::optional<MeetingNotesFlow::HandButton> handButton = std::nullopt;
    bool readingRecording = false;
    bool windowLayoutsOn = false;
    // Recordings can be added (the importer runs) while call notes themselves are not wired yet.
    bool recordingsOn = false;
};

// The tray icon's menu, the help menu and the main window's menu bar. Items that change are found
// again by their tag: 1 call notes, 2 take or stop notes, 4 add a recording, 6 window layouts.
struct StatusMenus {
    static constexpr int kCallNotesTag = 1;
    static constexpr int kNotesTag = 2;
    static constexpr int kAddRecordingTag = 4;
    static constexpr int kWindowLayoutsTag = 6;

    // `windowLayouts` is the submenu of layouts, or null while there are none to offer.
    static QMenu* makeStatusMenu(const StatusMenuOptions& options, const MenuActions& actions, QMenu* windowLayouts,
                                 QWidget* parent = nullptr);
    static QMenu* makeHelpMenu(const MenuActions& actions, QWidget* parent = nullptr);
    // "Corvane", "Edit", "Window" and "Help"; the Edit and Window items act on the focused text
    // control and the active window, and are enabled while there is one to act on.
    static QMenuBar* makeMainMenu(const MenuActions& actions, QWidget* parent = nullptr);
    // The titles with a mnemonic each (Alt and the underlined letter opens that menu): the first
    // letter no title before it took, else none; an ampersand of the text itself stays one.
    static QStringList withMnemonics(const QStringList& titles);

    // Shows, hides and retitles the changing items before the status menu opens. An item that
    // cannot be found by its tag is left alone.
    static void update(QMenu& statusMenu, const StatusMenuState& state);

    static QAction* itemWithTag(const QMenu& menu, int tag);
    static std::optional<int> tag(const QAction* action);

    StatusMenus() = delete;
};

}  // namespace corvane
