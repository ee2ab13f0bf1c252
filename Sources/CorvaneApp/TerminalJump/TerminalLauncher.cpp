/*
 * Builds and starts the command line that runs a program in the desktop's terminal. The control
 * path goes from finding the terminal to choosing a style by its file name, then, for the launcher
 * style alone, writing a script folder, and finally spawning a detached process. That folder
 * belongs to the code here until the spawn succeeds; afterwards the running script deletes it.
 */
#include "CorvaneApp/TerminalJump/TerminalLauncher.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/ChildProcess.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"

namespace corvane::TerminalLauncher {

Style style(std::string_view terminalName) {
    static constexpr std::array<std::string_view, 14> executeFlag{
        "xterm",     "uxterm", "lxterm",    "koi8rxterm", "urxvt", "rxvt",  "rxvt-unicode",
        "urxvt256c", "st",     "alacritty", "konsole",    "aterm", "eterm", "stterm"};
    // The match is on the whole file name, so a name such as "xterm.wrapper" is not in the list
    // and takes the launcher style, which also serves every unknown terminal.
    if (std::find(executeFlag.begin(), executeFlag.end(), terminalName) != executeFlag.end()) return Style::executeFlag;
    if (terminalName == "kitty") return Style::direct;
    return Style::launcher;
}

std::string displayName(const std::filesystem::path& terminal) {
    std::string name = terminal.filename().string();
    // "gnome-terminal.wrapper" has 22 characters and loses the last 8, which leaves
    // "gnome-terminal".
    if (name.ends_with(".wrapper")) name.resize(name.size() - std::string_view(".wrapper").size());
    return name;
}

std::optional<std::filesystem::path> desktopTerminal() {
    auto found = process::findProgram("x-terminal-emulator");
    if (!found) return std::nullopt;
    std::error_code error;
    auto resolved = std::filesystem::canonical(*found, error);
    // When the links can't be resolved, the unresolved path is still usable: its file name,
    // x-terminal-emulator, matches no known terminal, so the launcher style is chosen.
    if (error) return found;
    return resolved;
}

std::vector<std::string> arguments(const std::filesystem::path& terminal, Style style, const TerminalCommand& command,
                                   const std::optional<std::filesystem::path>& launcher) {
    std::vector<std::string> out{terminal.string()};
    switch (style) {
        case Style::executeFlag:
            out.push_back("-e");
            out.insert(out.end(), command.arguments.begin(), command.arguments.end());
            break;
        case Style::direct:
            out.insert(out.end(), command.arguments.begin(), command.arguments.end());
            break;
        case Style::launcher:
            out.push_back("-e");
            if (launcher) out.push_back(launcher->string());
            break;
    }
    return out;
}

std::string_view launcherScript() {
    // Command substitution strips trailing newlines, so read_word appends an x and then cuts it
    // off: a word "a\n" is read as "a\nx" and ends as "a\n". The loop stops at the first missing
    // number, so the argument files must be numbered from 0 without gaps. If the folder can't be
    // entered, the command starts in the home directory.
    return R"(#!/bin/sh
# Starts one command for Corvane in a new terminal. The command's words are read from the files
# beside this script, so no part of them is ever read as shell code; the folder is removed before
# the command starts.
here=$(dirname "$0")
read_word() { word=$(cat "$1"; printf x); word=${word%x}; }
read_word "$here/directory"
folder=$word
set --
i=0
while [ -f "$here/arg$i" ]; do
  read_word "$here/arg$i"
  set -- "$@" "$word"
  i=$((i + 1))
done
rm -rf "$here"
cd "$folder" 2>/dev/null || cd
exec "$@"
)";
}

namespace {

// The launcher's path is handed to the terminal as one word, which some terminals give to a shell:
// it must hold nothing a shell would read specially.
bool isPlainPath(const std::string& path) {
    return !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
               c == '_' || c == '-';
    });
}

// Tries the runtime directory first, when it is an absolute path, and then /tmp. A base is passed
// over when its path holds a special character or when mkdtemp fails there. mkdtemp creates the
// folder with mode 0700 and fills in the X characters in place.
std::optional<std::filesystem::path> privateFolder() {
    std::vector<std::string> bases;
    if (auto runtime = locations::environment("XDG_RUNTIME_DIR"); runtime && runtime->starts_with("/"))
        bases.push_back(*runtime);
    bases.emplace_back("/tmp");
    for (const auto& base : bases) {
        std::string pattern = base + "/corvane-terminal-XXXXXX";
        if (!isPlainPath(pattern)) continue;
        if (char* made = ::mkdtemp(pattern.data())) return std::filesystem::path(made);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> writeLauncher(const TerminalCommand& command) {
    auto folder = privateFolder();
    if (!folder) return std::nullopt;
    try {
        writeFileAtomically(*folder / "directory", command.directory.string());
        // Three arguments become arg0, arg1 and arg2, the order in which the script puts them back
        // together.
        for (size_t i = 0; i < command.arguments.size(); ++i)
            writeFileAtomically(*folder / ("arg" + std::to_string(i)), command.arguments[i]);
        auto script = *folder / "launch";
        // The terminal executes this path itself, so the script needs the execute bit that the
        // word files go without.
        writeFileAtomically(script, launcherScript(), 0700);
        return script;
    } catch (const FileError&) {
        std::error_code ignored;
        // A failed write can leave some word files behind, so the whole folder goes; an error
        // during removal doesn't change the result.
        std::filesystem::remove_all(*folder, ignored);
        return std::nullopt;
    }
}

Opened open(const TerminalCommand& command) {
    Opened opened;
    auto terminal = desktopTerminal();
    // Both cases return an empty terminal name. A name together with started being false means
    // that a terminal was found but could not be used.
    if (!terminal || command.arguments.empty()) return opened;
    opened.terminalName = displayName(*terminal);
    // The style comes from the real file name, not from the display name, which has already lost
    // its ".wrapper" ending.
    auto how = style(terminal->filename().string());
    std::optional<std::filesystem::path> launcher;
    if (how == Style::launcher) {
        launcher = writeLauncher(command);
        if (!launcher) {
            Log::app().error("terminal launcher could not be written");
            return opened;
        }
    }
    std::string problem;
    opened.started = process::spawnDetached(arguments(*terminal, how, command, launcher), command.directory, &problem);
    if (!opened.started) {
        Log::app().error("jump helper failed to launch — " + std::string(kPrivate));
        // The script normally deletes its own folder, but after a failed spawn it never runs, so
        // the folder is removed here.
        if (launcher) {
            std::error_code ignored;
            std::filesystem::remove_all(launcher->parent_path(), ignored);
        }
    }
    return opened;
}

}  // namespace corvane::TerminalLauncher
