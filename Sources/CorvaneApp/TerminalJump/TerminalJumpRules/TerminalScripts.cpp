/*
 * Builds AppleScript texts and vets or translates names that come from outside. Both script
 * builders send the tty through cleanTTY() and so through sanitize(), and fall back to merely
 * activating the application when nothing usable is left. The functions keep no state. A program
 * name is meant to pass isValidTerminalProgram() first, then applicationName(), whose result feeds
 * windowClasses().
 */
#include "CorvaneApp/TerminalJump/TerminalJumpRules/TerminalScripts.hpp"

#include <algorithm>

namespace corvane::TerminalScripts {

// Characters are dropped, not escaped, so the result can be shorter or empty. A double quote or
// backslash left in would end or alter the quoted string in the script.
std::string sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\'':
            case '"':
            case '\n':
            case '\r':
            case '\\':
            case '`':
            case '$':
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

std::optional<std::string> cleanTTY(const std::optional<std::string>& tty) {
    if (!tty || tty->empty()) return std::nullopt;
    auto clean = sanitize(*tty);
    // Checked again because a tty made of dropped characters alone, such as "$", is empty by now
    // and would be compared as "".
    if (clean.empty()) return std::nullopt;
    return clean;
}

}  // namespace

std::string itermScript(const std::optional<std::string>& tty) {
    auto clean = cleanTTY(tty);
    if (!clean) return "tell application \"iTerm2\" to activate";
    // The inner try lets the search go on past a session whose tty cannot be read.
    return joined({
        "tell application \"iTerm2\"",
        "  activate",
        "  repeat with w in windows",
        "    repeat with t in tabs of w",
        "      repeat with s in sessions of t",
        "        try",
        "          if (tty of s) is \"" + *clean + "\" then",
        "            select w",
        "            tell t to select",
        "            tell s to select",
        "          end if",
        "        end try",
        "      end repeat",
        "    end repeat",
        "  end repeat",
        "end tell",
    });
}

std::string terminalScript(const std::optional<std::string>& tty) {
    auto clean = cleanTTY(tty);
    if (!clean) return "tell application \"Terminal\" to activate";
    // Here the tab itself has the tty, so there is one loop fewer than for iTerm2.
    return joined({
        "tell application \"Terminal\"",
        "  activate",
        "  repeat with w in windows",
        "    repeat with t in tabs of w",
        "      try",
        "        if (tty of t) is \"" + *clean + "\" then",
        "          set selected tab of w to t",
        "          set frontmost of w to true",
        "        end if",
        "      end try",
        "    end repeat",
        "  end repeat",
        "end tell",
    });
}

bool isValidTmuxPane(std::string_view pane) {
    // Allows one to ten digits after the sign: "%12" passes, "%" and "12" do not. The size is
    // tested first because front() needs a character.
    if (pane.size() < 2 || pane.size() > 11 || pane.front() != '%') return false;
    return std::all_of(pane.begin() + 1, pane.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> tmuxSocket(std::string_view tmuxVariable) {
    // Without a comma the whole value is taken. "/tmp/tmux-1000/default,4242,0" gives
    // "/tmp/tmux-1000/default".
    auto socket = tmuxVariable.substr(0, tmuxVariable.find(','));
    if (socket.empty() || socket.front() != '/' || socket.size() > 4096) return std::nullopt;
    // A NUL would cut the path short once it is used as a C string.
    if (socket.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(socket);
}

bool isValidTerminalProgram(std::string_view program) {
    if (program.empty() || program.size() > 64) return false;
    return std::all_of(program.begin(), program.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-' || c == '+' || c == ' ';
    });
}

std::string applicationName(std::string_view program) {
    if (program == "vscode") return "Code";
    if (program == "ghostty") return "Ghostty";
    if (program == "WezTerm") return "WezTerm";
    if (program == "Hyper") return "Hyper";
    std::string name(program);
    // Removes each occurrence, wherever it stands, and searches from the start again, so one
    // formed by a removal goes too. The name ".app" alone leaves an empty string.
    for (size_t at; (at = name.find(".app")) != std::string::npos;) name.erase(at, 4);
    return name;
}

// The names are matched here with regard to case, and an unknown one yields just itself. Repeats,
// as for "kitty", do no harm to a lookup.
std::vector<std::string> windowClasses(std::string_view applicationName) {
    std::vector<std::string> classes{std::string(applicationName)};
    if (applicationName == "Code") classes.insert(classes.end(), {"code", "code-oss", "vscodium"});
    if (applicationName == "Ghostty") classes.push_back("com.mitchellh.ghostty");
    if (applicationName == "WezTerm") classes.push_back("org.wezfurlong.wezterm");
    if (applicationName == "iTerm") classes.push_back("iTerm2");
    if (applicationName == "Apple_Terminal" || applicationName == "Terminal")
        classes.insert(classes.end(), {"gnome-terminal-server", "org.gnome.Terminal"});
    if (applicationName == "kitty") classes.push_back("kitty");
    if (applicationName == "Alacritty" || applicationName == "alacritty") classes.push_back("Alacritty");
    if (applicationName == "konsole") classes.push_back("org.kde.konsole");
    return classes;
}

}  // namespace corvane::TerminalScripts
