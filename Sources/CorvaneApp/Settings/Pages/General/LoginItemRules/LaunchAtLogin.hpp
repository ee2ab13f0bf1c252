#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvane {

// Opening Corvane at login, through the desktop's autostart folder
// ($XDG_CONFIG_HOME/autostart/corvane.desktop, else ~/.config/autostart/).
namespace LaunchAtLogin {

std::filesystem::path entryPath();

// True when the entry exists and is not switched off inside.
bool isEnabled();

// Writes or removes the entry for `executable`; the sentence to show when that failed.
std::optional<std::string> setEnabled(bool on, const std::filesystem::path& executable);

// The entry's text, with the executable quoted as desktop entries require.
std::string entryText(const std::filesystem::path& executable);

// The sentence shown when the entry could not be changed, localized.
std::string problemNote();

}  // namespace LaunchAtLogin

// The card under the launch-at-login switch when the entry could not be changed. There is no
// login-items page to open on Linux, so the card has no button.
struct LaunchAtLoginProblem {
    std::string note;
    static constexpr const char* icon = "exclamationmark.circle";
    static constexpr bool hasButton = false;
    bool operator==(const LaunchAtLoginProblem&) const = default;
};

}  // namespace corvane
