#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The pages of the settings. The text value is the page's identity outside the application: it is
// what "window.pane" stores and what a notification names. Every value equals the case's name,
// except voice, whose value is "dictation", and shelf, whose value is "tray".
enum class SettingsPane {
    general,
    appearance,
    widgets,
    shelf,
    clipboard,
    voice,
    agents,
    policy,
    permissions,
    about,
    guide,
    privacy
};

inline constexpr std::array kAllSettingsPanes{
    SettingsPane::general,     SettingsPane::appearance, SettingsPane::widgets, SettingsPane::shelf,
    SettingsPane::clipboard,   SettingsPane::voice,      SettingsPane::agents,  SettingsPane::policy,
    SettingsPane::permissions, SettingsPane::about,      SettingsPane::guide,   SettingsPane::privacy};

// The pages the main window's sidebar lists, in order. The others are shown inside one of these.
inline constexpr std::array kSidebarSettingsPanes{SettingsPane::general, SettingsPane::appearance,
                                                  SettingsPane::voice,   SettingsPane::clipboard,
                                                  SettingsPane::agents,  SettingsPane::permissions};

std::string_view toString(SettingsPane pane);
std::optional<SettingsPane> parseSettingsPane(std::string_view text);

// The page whose column shows `pane`: widgets and shelf fold into appearance, policy into agents,
// about, guide and privacy into general; every other page is itself.
SettingsPane folded(SettingsPane pane);

// Localized title and one-line description; the symbol is a glyph name of the symbol table.
std::string title(SettingsPane pane);
std::string blurb(SettingsPane pane);
std::string_view symbol(SettingsPane pane);

// The searchable settings: each has a title, English and Spanish search words and the page it lives
// on. The text value (the case's name) names a setting in a notification. Declaration order is the
// order of kAllSettingsAnchors and the tie-break of search results.
enum class SettingsAnchor {
    launchAtLogin,
    appLanguage,
    displays,
    sounds,
    updates,
    crashReports,
    usageCounts,
    diagnostics,
    surface,
    panelWidth,
    textSize,
    usageLimits,
    batteryPercentage,
    widgets,
    reactiveWave,
    perAppVolume,
    keepAwakeAgents,
    keepAwakeCutoff,
    keepAwakeScreen,
    keepAwakeShortcut,
    windowLayouts,
    windowLayoutShortcuts,
    agentsSwitch,
    calendars,
    shelf,
    holdToDictate,
    microphoneInput,
    language,
    callNotes,
    callLanguages,
    pastCalls,
    notesOnline,
    tellVoicesApart,
    knownWords,
    cleanup,
    pauseMusic,
    clipboardHistory,
    neverRecorded,
    clipboardShortcut,
    autoPaste,
    gateHotkey,
    promptSound,
    usageWarning,
    givingUp,
    rules,
    permissionCalendar,
    permissionMicrophone,
    permissionInputMonitoring,
    permissionAccessibility,
    permissionScreenAudio,
    permissionAutomation,
    localModel
};

extern const std::array<SettingsAnchor, 52> kAllSettingsAnchors;

std::string_view toString(SettingsAnchor anchor);
std::optional<SettingsAnchor> parseSettingsAnchor(std::string_view text);
// The page the setting lives on (always a page the sidebar lists).
SettingsPane pane(SettingsAnchor anchor);
// The localized name of the setting.
std::string title(SettingsAnchor anchor);
// Lower-case search words and phrases, in English and in Spanish (searched whatever the language).
const std::vector<std::string_view>& keywords(SettingsAnchor anchor);
const std::vector<std::string_view>& spanishKeywords(SettingsAnchor anchor);

// Which settings can be found now: the crash-report and usage-count switches exist only with
// their addresses, and the call-notes settings only while call notes (and online notes) are on.
struct SettingsAvailability {
    bool callNotesOn = true;
    bool notesOnlineOn = false;
    bool crashReportsAvailable = false;
    bool usageCountsAvailable = false;
};

// The texts a setting's row shows on its page besides its title: labels of its switches, notes,
// values. Gathered from the built pages, so that what a person reads there can be searched.
using SettingsRowTexts = std::map<SettingsAnchor, std::vector<std::string>>;

// The settings that answer `query`, best first; equal scores keep declaration order. Titles and
// page titles are matched as shown, the keywords of both languages always, and the rows' own
// texts after all of them.
std::vector<SettingsAnchor> searchSettings(std::string_view query, const SettingsAvailability& available,
                                           const SettingsRowTexts& rowTexts = {});

}  // namespace corvane
