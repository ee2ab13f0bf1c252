#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The application as installed: it is installed when its executable runs from <prefix>/bin and
// <prefix>/share/applications/corvane.desktop exists; its information values (service and update
// addresses) come from <prefix>/share/corvane/info.json, written at install. A copy that runs from
// a build folder is not installed and has no information values.
struct InstallLayout {
    // The prefix the executable runs from when installed, else nullopt.
    static std::optional<std::filesystem::path> installPrefix();
    static std::optional<std::filesystem::path> installPrefix(const std::filesystem::path& executable);
    static bool isInstalled() { return installPrefix().has_value(); }

    // A non-empty text under `key` in the installed information file; nullopt otherwise.
    static std::optional<std::string> infoValue(std::string_view key);
    static std::optional<std::string> infoValue(const std::filesystem::path& prefix, std::string_view key);

    InstallLayout() = delete;
};

}  // namespace corvane
