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
    // Moves the block to the end of the file; lines between the old markers that Corvane did not
    // write (Codex's trust tables, the person's own) stay where the block was. An install that
    // would write the text already there writes nothing. A file that exists but cannot
    // be read, or is not UTF-8 text, is left alone and throws HookInstallError; a missing file
    // counts as empty. Throws FileError when the write fails.
    void install(std::string_view hookBinaryPath) const override;
    // Installed when a start marker is present and Codex trusts every managed event's hook; a
    // conflict that says the hooks wait for trust when some event has no trust entry, or when the
    // file names the hook tool outside a block; not installed otherwise or when the file cannot
    // be read.
    HookInstallStatus status() const override;
    // Removes the first block; a file that cannot be read, or has no block, is not rewritten.
    void uninstall() const override;

    // The managed block's lines, each ended by a line feed.
    static std::string managedBlock(std::string_view hookBinaryPath);
    // The hook tool's path as it goes into the block's command: verbatim when it holds only
    // A–Z a–z 0–9 / . _ + -, otherwise single-quoted for the shell and then escaped for a TOML
    // basic string, so that any home folder works.
    static std::string commandPath(std::string_view hookBinaryPath);
    // The text without the lines Corvane writes in its first managed block (current or former
    // markers): the two markers and each managed event's header with the hook-tool line after it.
    // Every other line of the block stays in place. Trailing blank lines are dropped and the text
    // ends with one line feed (or is empty when nothing is left).
    static std::string removingManagedBlock(std::string_view text);

    // What the person must do before Codex runs freshly installed hooks.
    static constexpr std::string_view trustNotice =
        "Codex runs these hooks only after you trust them: run codex and choose Trust all and continue";

private:
    // Whether every managed event has a `[hooks.state."<config path>:<event>:…"]` table with a
    // `trusted_hash` in the text. The hash is Codex's to check; only its presence is read.
    bool isTrusted(std::string_view text) const;
};

}  // namespace corvane
