#pragma once

#include <optional>
#include <string>

namespace corvane {

// Installed applications by desktop-entry id ("mpv" for mpv.desktop), through GIO.
namespace DesktopEntries {
struct Entry {
    std::string name;
    std::optional<std::string> iconName;
};
// The entry's Name and Icon; none when no such application is installed.
std::optional<Entry> find(const std::string& desktopEntry);
// Starts the application of the entry, or brings its running instance forward the way the
// application itself does; false when there is no such entry or it did not start.
bool launch(const std::string& desktopEntry);
}  // namespace DesktopEntries

}  // namespace corvane
