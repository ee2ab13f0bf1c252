#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneApp/Services/LanguageRules/AppLanguage.hpp"
#include "SoundRules/SoundRules.hpp"

namespace corvane {

// The texts and small decisions of the General settings page that need no Qt: the sound level's
// name, the screen section's sentences, the language menu and its restart, and the notes about
// crash reports and usage counts. Every text is localized on each call.
namespace GeneralTexts {

// "Off", "Only important" or "All".
std::string soundsName(SoundLevel level);

// The long explanation of where the island shows, for the page's more options.
std::string screenExplanation(bool followsMainDisplay);
// The subtitles of "Show on the main display" and "Only show the island when something's happening".
std::string followsMainDisplaySubtitle(bool on);
std::string hidesWhenIdleSubtitle(bool on);
std::string fullScreenNeedsAccessibility();

// The language menu: a language's own name is shown as written; "Automatic" is translated.
std::string languageMenuName(AppLanguage language);
// What the menu stores under "app.language": nothing (the key is removed) for automatic.
std::optional<std::string> storedLanguage(AppLanguage language);
// The language the process runs in differs from the one the choice resolves to on this desktop.
bool needsRestart(std::string_view running, AppLanguage choice, const std::vector<std::string>& desktopLanguages);

// The relaunch of a new language: a shell that checks up to `checks` times, 0.2 s apart, whether
// the process $1 still runs, and as soon as it is gone (a zombie counts as gone: it no longer runs,
// only waits for its parent) replaces itself with the program $0. A process still running after
// the last check is left alone and nothing is started.
inline constexpr int kRelaunchChecks = 150;
std::string relaunchScript(int checks = kRelaunchChecks);
// The arguments of /bin/sh: "-c", the script, the program and the process id in decimal.
std::vector<std::string> relaunchArguments(std::string_view program, long long pid);

// The three notes about crash reports and about usage counts, in their order, and the subtitle
// of the usage-counts switch, shared with setup and the island's question.
std::vector<std::string> crashReportNotes();
std::string usageCountsSubtitle();
std::vector<std::string> usageCountsNotes();

// The names of the widgets whose switches the support report lists, in the report's order; plain
// English, never translated.
const std::vector<std::string_view>& reportedWidgetNames();

}  // namespace GeneralTexts

}  // namespace corvane
