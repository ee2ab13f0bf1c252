#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Applications/InstalledApplications.hpp"

namespace corvane {

// How the application of a process was recognised.
enum class ProcessApplicationKind { flatpak, snap, appImage, desktopEntry, executable };

// The application a running process belongs to. `id` is what tables of applications key on: the
// Flatpak app id, the Snap name, the AppImage's name, the desktop-entry id, else the executable's
// file name.
struct ProcessApplication {
    std::string id;
    ProcessApplicationKind kind = ProcessApplicationKind::executable;
    std::optional<InstalledApplication> installed;  // its desktop entry, when one is installed
    std::filesystem::path executable;               // the program the process runs; empty when unreadable

    // The installed entry's name, else the id.
    std::string name() const { return installed ? installed->name : id; }

    bool operator==(const ProcessApplication&) const = default;
};

// The application of process `pid`, read from `procRoot` (the /proc tree: the process's
// root/.flatpak-info, exe, environ, cmdline): a Flatpak app, a Snap (an executable under
// /snap/<name>/), an AppImage (APPIMAGE in its environment), else the desktop entry whose Exec runs
// its executable, else the executable's file name. None when the process is gone or tells nothing.
std::optional<ProcessApplication> applicationOfProcess(pid_t pid, const InstalledApplications& installed,
                                                       const std::filesystem::path& procRoot = "/proc");

}  // namespace corvane
