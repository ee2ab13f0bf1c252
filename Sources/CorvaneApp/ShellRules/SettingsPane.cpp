/*
 * Holds two constant tables, one of settings pages and one of searchable settings, and answers
 * lookups from them. Going from enum to text picks a row by its enum value, and parsing scans the
 * same rows by their text, so both directions share one source. An anchor leads to its page
 * through pane(); for example "language" parses to an anchor on the voice page, whose own text is
 * "dictation". folded() is the one rule kept outside the tables.
 */
#include "CorvaneApp/ShellRules/SettingsPane.hpp"

#include "Text/Localization.hpp"

namespace corvane {

namespace {

struct PaneRow {
    SettingsPane pane;
    std::string_view value;
    std::string_view title;
    std::string_view symbol;
    std::string_view blurb;
};

// The title and blurb are the English source texts handed to l10n::tr(), so editing one also
// changes what is looked up for translation. The value is what gets stored and parsed, so changing
// it would leave saved pages unrecognized. The array size is written out and has to grow with a
// new row.
constexpr std::array<PaneRow, 12> kPaneRows{{
    {SettingsPane::general, "general", "General", "gearshape", "Startup, updates and diagnostics"},
    {SettingsPane::appearance, "appearance", "The notch", "macwindow", "What it shows, and how it looks"},
    {SettingsPane::widgets, "widgets", "Widgets", "square.grid.2x2", "What the panel shows, and where"},
    {SettingsPane::shelf, "tray", "Shelf", "tray.full", "Shelf and workspace folder"},
    {SettingsPane::clipboard, "clipboard", "Clipboard", "list.clipboard", "History, privacy and hotkey"},
    {SettingsPane::voice, "dictation", "Voice", "waveform", "Dictation and call notes"},
    {SettingsPane::agents, "agents", "Agents", "sparkle", "Connecting, answering and rules"},
    {SettingsPane::policy, "policy", "Rules", "checkmark.shield", "What runs without asking"},
    {SettingsPane::permissions, "permissions", "Permissions", "lock.shield", "What the desktop has allowed"},
    {SettingsPane::about, "about", "About", "info.circle", "Version and links"},
    {SettingsPane::guide, "guide", "Guide", "hand.point.up.left", "Voice, layout and keys"},
    {SettingsPane::privacy, "privacy", "Privacy", "hand.raised", "What the guide looks at"},
}};

const PaneRow& row(SettingsPane pane) {
    for (const auto& entry : kPaneRows)
        if (entry.pane == pane) return entry;
    // A pane without a row falls back to general, so the reference is valid for every input. Rows
    // live as long as the program, which lets toString() and symbol() return views into them.
    return kPaneRows.front();
}

struct AnchorRow {
    SettingsAnchor anchor;
    std::string_view value;
    SettingsPane pane;
};

// Pages here are already folded: the widgets setting names appearance, not the widgets page that
// folds into it.
constexpr std::array<AnchorRow, 7> kAnchorRows{{
    {SettingsAnchor::widgets, "widgets", SettingsPane::appearance},
    {SettingsAnchor::windowLayouts, "windowLayouts", SettingsPane::appearance},
    {SettingsAnchor::calendars, "calendars", SettingsPane::appearance},
    {SettingsAnchor::microphoneInput, "microphoneInput", SettingsPane::voice},
    {SettingsAnchor::language, "language", SettingsPane::voice},
    {SettingsAnchor::permissionInputMonitoring, "permissionInputMonitoring", SettingsPane::permissions},
    {SettingsAnchor::permissionAccessibility, "permissionAccessibility", SettingsPane::permissions},
}};

const AnchorRow& row(SettingsAnchor anchor) {
    for (const auto& entry : kAnchorRows)
        if (entry.anchor == anchor) return entry;
    // An anchor without a row would be answered as widgets, on the appearance page.
    return kAnchorRows.front();
}

}  // namespace

std::string_view toString(SettingsPane pane) { return row(pane).value; }

// Matches the stored value, not the enum name: "tray" gives shelf, while "shelf" gives nullopt.
std::optional<SettingsPane> parseSettingsPane(std::string_view text) {
    for (const auto& entry : kPaneRows)
        if (entry.value == text) return entry.pane;
    return std::nullopt;
}

// One call is enough, since appearance, agents and general each fold to themselves.
SettingsPane folded(SettingsPane pane) {
    switch (pane) {
        case SettingsPane::widgets:
        case SettingsPane::shelf:
            return SettingsPane::appearance;
        case SettingsPane::policy:
            return SettingsPane::agents;
        case SettingsPane::about:
        case SettingsPane::guide:
        case SettingsPane::privacy:
            return SettingsPane::general;
        // A page added to the enum lands here and stands on its own until it is given a case
        // above.
        default:
            return pane;
    }
}

std::string title(SettingsPane pane) { return l10n::tr(row(pane).title); }
std::string blurb(SettingsPane pane) { return l10n::tr(row(pane).blurb); }
// Returned as stored, without translation, because it names a glyph and is not text to read.
std::string_view symbol(SettingsPane pane) { return row(pane).symbol; }

std::string_view toString(SettingsAnchor anchor) { return row(anchor).value; }

std::optional<SettingsAnchor> parseSettingsAnchor(std::string_view text) {
    for (const auto& entry : kAnchorRows)
        if (entry.value == text) return entry.anchor;
    return std::nullopt;
}

SettingsPane pane(SettingsAnchor anchor) { return row(anchor).pane; }

}  // namespace corvane
