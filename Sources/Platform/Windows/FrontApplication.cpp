/*
 * Works out which application a window, the active window or the clipboard's present content
 * belongs to. Where there is a window, all three questions end in applicationOfWindow(), which
 * tries the most specific evidence first and the bare window class last. InstalledApplications
 * supplies the readable names, and the process lookup under procRoot helps where the window tells
 * too little.
 */
#include "Platform/Windows/FrontApplication.hpp"

#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Applications/ProcessApplication.hpp"

namespace corvane {

std::optional<FrontApplication> applicationOfWindow(const WindowSystem::Window& window,
                                                    const InstalledApplications& installed, pid_t ownPid,
                                                    const std::filesystem::path& procRoot) {
    // Checked first, so this program's own windows are recognised whatever class or id they carry.
    if (window.pid && *window.pid == ownPid) return FrontApplication::corvane();
    const auto named = [&](const InstalledApplication& entry) {
        return FrontApplication{entry.id, entry.name.empty() ? window.className : entry.name};
    };
    if (!window.appId.empty()) {
        // A window's own id settles the matter even when no installed entry has it; the class then
        // serves as the name, or else the id itself.
        if (auto entry = installed.withId(window.appId)) return FrontApplication{window.appId, entry->name};
        return FrontApplication{window.appId, window.className.empty() ? window.appId : window.className};
    }
    if (!window.className.empty())
        if (auto entry = installed.withWindowClass(window.className)) return named(*entry);
    if (window.pid)
        if (auto process = applicationOfProcess(*window.pid, installed, procRoot)) {
            if (process->installed) return named(*process->installed);
            return FrontApplication{process->id, window.className.empty() ? process->id : window.className};
        }
    if (window.className.empty()) return std::nullopt;
    return FrontApplication{window.className, window.className};
}

std::optional<FrontApplication> frontApplication(WindowSystem& windows, const InstalledApplications& installed,
                                                 pid_t ownPid, const std::filesystem::path& procRoot) {
    const auto active = windows.activeWindow();
    if (!active) return std::nullopt;
    // window() may answer nothing, as its default in WindowSystem does, so the list of windows is
    // searched too.
    std::optional<WindowSystem::Window> window = windows.window(*active);
    if (!window)
        for (const auto& listed : windows.clientWindows())
            if (listed.id == *active) window = listed;
    if (!window) return std::nullopt;
    return applicationOfWindow(*window, installed, ownPid, procRoot);
}

std::optional<FrontApplication> clipboardSourceApplication(WindowSystem& windows,
                                                           const InstalledApplications& installed, pid_t ownPid,
                                                           const std::filesystem::path& procRoot) {
    const std::optional<pid_t> holder = windows.clipboardOwnerProcess();
    if (!holder) {
        auto front = frontApplication(windows, installed, ownPid, procRoot);
        // An empty `front` compares unequal here and is returned as it is.
        if (front == FrontApplication::corvane()) return std::nullopt;
        return front;
    }
    if (*holder == ownPid) return FrontApplication::corvane();
    // `holder` has a value here, so a window without a pid cannot match it.
    for (const auto& window : windows.clientWindows())
        if (window.pid == holder) return applicationOfWindow(window, installed, ownPid, procRoot);
    if (auto process = applicationOfProcess(*holder, installed, procRoot))
        return FrontApplication{process->installed ? process->installed->id : process->id, process->name()};
    return std::nullopt;
}

}  // namespace corvane
