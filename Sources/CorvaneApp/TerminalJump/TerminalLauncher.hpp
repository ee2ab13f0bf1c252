#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A program to run in a new terminal window, in a folder.
struct TerminalCommand {
    std::filesystem::path directory;
    std::vector<std::string> arguments;  // the program, then its arguments
    bool operator==(const TerminalCommand&) const = default;
};

// Opens a command in the desktop's own terminal (x-terminal-emulator). The command's words reach
// the program as separate arguments: terminals that take "-e program args…" get them directly;
// every other terminal runs a private launcher script that reads the words from files beside it,
// so that nothing of them is ever read by a shell as code.
namespace TerminalLauncher {

enum class Style {
    executeFlag,  // terminal -e program args…
    direct,       // terminal program args…
    launcher,     // terminal -e <launcher script>
};

// How a terminal (named by its program's file name) takes the command.
Style style(std::string_view terminalName);

// The name people know a terminal by: its file name without ".wrapper".
std::string displayName(const std::filesystem::path& terminal);

// The desktop's terminal: x-terminal-emulator found in PATH, with its links resolved.
std::optional<std::filesystem::path> desktopTerminal();

// The full argument vector that opens `command` in `terminal`.
std::vector<std::string> arguments(const std::filesystem::path& terminal, Style style, const TerminalCommand& command,
                                   const std::optional<std::filesystem::path>& launcher);

// The fixed text of the launcher script.
std::string_view launcherScript();

// Writes a launcher for `command` into a new private folder (0700, files 0600, the script 0700)
// and returns the script's path; nullopt when that failed.
std::optional<std::filesystem::path> writeLauncher(const TerminalCommand& command);

struct Opened {
    bool started = false;
    std::string terminalName;  // empty when there is no desktop terminal
};

// Opens the command in the desktop's terminal.
Opened open(const TerminalCommand& command);

}  // namespace TerminalLauncher

}  // namespace corvane
