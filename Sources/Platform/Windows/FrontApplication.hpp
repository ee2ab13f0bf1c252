#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {

class InstalledApplications;

// The application a window belongs to, as tables of applications key on it and as people read it.
struct FrontApplication {
    std::string id;    // a desktop-entry id ("debian-xterm"), an application id, else the window class
    std::string name;  // the entry's Name, else the window class
    bool operator==(const FrontApplication&) const = default;

    // This program itself, as its own copies name it.
    static FrontApplication corvane() { return {"corvane", "Corvane"}; }
};

// The application of `window`: its GTK application id, else the installed application whose window
// class (StartupWMClass), else whose id, equals the window's class without regard to case, else the
// application of the window's process. A window of process `ownPid` is this program.
std::optional<FrontApplication> applicationOfWindow(const WindowSystem::Window& window,
                                                    const InstalledApplications& installed, pid_t ownPid,
                                                    const std::filesystem::path& procRoot = "/proc");

// The application of the desktop's active window (_NET_ACTIVE_WINDOW); none without one.
std::optional<FrontApplication> frontApplication(WindowSystem& windows, const InstalledApplications& installed,
                                                 pid_t ownPid, const std::filesystem::path& procRoot = "/proc");

// The application that made the clipboard's present copy: the one whose process holds the
// clipboard, named as its window is where it has one. This program only when it holds the
// clipboard itself; the application in front when the holder cannot be told, unless that is this
// program, which then made no copy.
std::optional<FrontApplication> clipboardSourceApplication(WindowSystem& windows,
                                                           const InstalledApplications& installed, pid_t ownPid,
                                                           const std::filesystem::path& procRoot = "/proc");

}  // namespace corvane
