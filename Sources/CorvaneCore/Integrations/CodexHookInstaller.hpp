#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Integrations/HookInstaller.hpp"

namespace corvane {

// The hook tool in Codex's configuration file. The file is TOML the person edits by hand, so it
// is not parsed: the installer owns one block of lines between two marker comments, always at
// the end of the file, and leaves every other line as it was. Codex hooks only report events.
class CodexHookInstaller final : public HookInstaller {
public:
    static constexpr std::array<std::string_view, 3> managedEvents{"SessionStart", "UserPromptSubmit", "Stop"};
    static constexpr std::string_view startMarker = "# >>> corvane hooks (managed block \u2014 do not edit)";
    static constexpr std::string_view endMarker = "# <<< corvane hooks";
    // The markers of the program's former name, recognised when reading.
    static constexpr std::string_view formerStartMarker = "# >>> tessivar hooks (managed block \u2014 do not edit)";
    static constexpr std::string_view formerEndMarker = "# <<< tessivar hooks";

    // No location means ~/.codex/config.toml.
    explicit CodexHookInstaller(std::optional<std::filesystem::path> configURL = std::nullopt);

    std::filesystem::path configURL;

    std::string configPath() const override { return configURL.string(); }
    // Moves the block to the end of the file and rewrites it whole. A file that exists but cannot
    // be read, or is not UTF-8 text, is left alone and throws HookInstallError; a missing file
    // counts as empty. Throws FileError when the write fails.
    void install(std::string_view hookBinaryPath) const override;
    // Installed when a start marker is present; a conflict when the file names the hook tool
    // outside a block; not installed otherwise or when the file cannot be read.
    HookInstallStatus status() const override;
    // Removes the first block; a file that cannot be read, or has no block, is not rewritten.
    void uninstall() const override;

    // The managed block's lines, each ended by a line feed.
    static std::string managedBlock(std::string_view hookBinaryPath);
    // The hook tool's path as it goes into the block's command: verbatim when it holds only
    // A–Z a–z 0–9 / . _ + -, otherwise single-quoted for the shell and then escaped for a TOML
    // basic string, so that any home folder works.
    static std::string commandPath(std::string_view hookBinaryPath);
    // The text without its first managed block (current or former markers), trailing blank lines
    // dropped, ended by one line feed (or empty when nothing is left).
    static std::string removingManagedBlock(std::string_view text);
};

}  // namespace corvane
