#include "CorvaneApp/Settings/Pages/General/LoginItemRules/LaunchAtLogin.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"
#include "Text/Localization.hpp"

namespace corvane::LaunchAtLogin {

std::filesystem::path entryPath() {
    // configFolder() is <config home>/Corvane; the autostart folder sits beside it.
    return locations::configFolder().parent_path() / "autostart" / "corvane.desktop";
}

bool isEnabled() {
    auto text = readWholeFile(entryPath());
    if (!text) return false;
    return text->find("\nHidden=true") == std::string::npos &&
           text->find("\nX-GNOME-Autostart-enabled=false") == std::string::npos;
}

namespace {

// An Exec argument: quoted when it holds a reserved character, with `"`, `` ` ``, `$` and `\`
// escaped inside the quotes; then the value's own escape of `\`, and `%` doubled for field codes.
std::string execArgument(const std::string& argument) {
    bool needsQuotes = argument.empty() || argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`=%") != std::string::npos;
    std::string quoted;
    if (needsQuotes) {
        quoted.push_back('"');
        for (char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
            quoted.push_back(c);
        }
        quoted.push_back('"');
    } else {
        quoted = argument;
    }
    std::string out;
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else if (c == '\n')
            out += "\\n";
        else
            out.push_back(c);
    }
    return out;
}

// A plain string value of a desktop entry: its own escapes, no quoting.
std::string stringValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

std::string entryText(const std::filesystem::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Corvane\n"
           "Exec=" +
           execArgument(executable.string()) +
           "\n"
           // Once the program is removed (or moved), the desktop skips the entry instead of
           // failing to start it at every login.
           "TryExec=" +
           stringValue(executable.string()) +
           "\n"
           "Icon=corvane\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<std::string> setEnabled(bool on, const std::filesystem::path& executable) {
    try {
        if (on) {
            writeFileAtomically(entryPath(), entryText(executable), 0644, 0700);
        } else {
            std::error_code error;
            std::filesystem::remove(entryPath(), error);
            if (error) throw FileError("remove autostart entry", error.value());
        }
        return std::nullopt;
    } catch (const FileError& error) {
        Log::app().error("launch at login not changed — " + std::string(std::strerror(error.errorNumber)));
        return problemNote();
    }
}

std::string problemNote() {
    return l10n::tr("Opening at login couldn't be changed. Corvane couldn't write its entry in your autostart folder.");
}

}  // namespace corvane::LaunchAtLogin
