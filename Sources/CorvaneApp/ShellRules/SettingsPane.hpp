#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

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

// The searchable settings that other parts of the application open by name, each on its page.
enum class SettingsAnchor {
    widgets,
    windowLayouts,
    calendars,
    microphoneInput,
    language,
    permissionInputMonitoring,
    permissionAccessibility,
};

std::string_view toString(SettingsAnchor anchor);
std::optional<SettingsAnchor> parseSettingsAnchor(std::string_view text);
// The page the setting lives on (always a page the sidebar lists).
SettingsPane pane(SettingsAnchor anchor);

}  // namespace corvane
