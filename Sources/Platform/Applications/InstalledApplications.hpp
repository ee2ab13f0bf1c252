#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One application installed on this desktop, as its desktop entry describes it.
struct InstalledApplication {
    std::string id;                     // the entry's id: its path below applications/, "/" as "-", no ".desktop"
    std::string name;                   // Name, in the person's language where the entry has it
    std::string icon;                   // Icon: a theme icon name or an absolute path; empty when none
    std::string executable;             // the program of Exec, as written there (a name or a path)
    std::string windowClass;            // StartupWMClass; empty when none
    std::filesystem::path desktopFile;  // the file the entry was read from
    bool shownInMenus = true;           // not NoDisplay, and meant for this desktop

    bool operator==(const InstalledApplication&) const = default;
};

// The applications installed on this desktop: the desktop entries of $XDG_DATA_HOME and
// $XDG_DATA_DIRS (an entry in an earlier folder hides one with the same id in a later folder, a
// Hidden entry hides the id altogether; an entry whose program is missing is not installed).
// The list is read once when the object is made; make a new one to see later installs. Safe to
// read from any thread.
class InstalledApplications {
public:
    virtual ~InstalledApplications() = default;

    // Every entry, ordered by id.
    virtual std::vector<InstalledApplication> all() const = 0;
    // The entry with this id ("org.gnome.Calculator"); a trailing ".desktop" is accepted.
    virtual std::optional<InstalledApplication> withId(std::string_view id) const = 0;
    // The entry of a window of this X11 class (WM_CLASS): StartupWMClass first, then the id, both
    // compared without regard to case.
    virtual std::optional<InstalledApplication> withWindowClass(std::string_view windowClass) const = 0;
    // The entry whose Exec runs this program: the same absolute path first, then the same file name.
    // Launchers that run other programs (flatpak, env, shells) name no application.
    virtual std::optional<InstalledApplication> withExecutable(const std::filesystem::path& program) const = 0;

    // The entry's Name for this id, the first choice when an application is to be named.
    std::optional<std::string> installedName(std::string_view id) const;

    // The desktop entries of the XDG data folders as the environment names them now, read through
    // GIO's GDesktopAppInfo.
    static std::unique_ptr<InstalledApplications> fromDesktopEntries();
};

}  // namespace corvane
