#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The "statusLine" key of Claude Code's settings file: the status line runs the staged hook tool
// in status-line mode, which keeps the agent's usage windows for the application. The person's
// own status-line command keeps working: it travels Base64-encoded after --chain-b64, the hook
// tool runs it, and uninstalling puts it back.
class ClaudeStatusLineInstaller final {
public:
    // No location means ~/.claude/settings.json.
    explicit ClaudeStatusLineInstaller(std::optional<std::filesystem::path> configURL = std::nullopt);

    std::filesystem::path configURL;

    // True when a status-line command of the person's own is chained (new, or kept from an
    // earlier install). Throws HookInstallError (the file cannot be read, or the path is not text)
    // or FileError.
    bool install(std::string_view bridgeBinaryPath) const;
    // Restores the chained command, or removes the key when there is none. Throws like install.
    void uninstall() const;
    // Whether the status line runs the hook tool; never throws.
    bool isInstalled() const;

    // "'<path>' --statusline", then " --chain-b64 <chain>" when there is a command to chain.
    static std::string command(std::string_view bridgeBinaryPath, const std::optional<std::string>& chain);
    // A command is ours when it holds "--statusline" and a word naming the hook tool.
    static bool isOurCommand(std::string_view command);
    // The word after the first "--chain-b64" (words split at single spaces); nullopt when missing.
    static std::optional<std::string> chainArgument(std::string_view command);
};

}  // namespace corvane
