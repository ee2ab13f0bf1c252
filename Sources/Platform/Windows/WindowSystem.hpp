#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The top-level windows of the desktop's applications, as the window manager lists them, and
// bringing one of them forward. Backed by X11 (EWMH); without a display every query comes back
// empty and nothing can be activated.
class WindowSystem {
public:
    using WindowId = unsigned long;

    struct Window {
        WindowId id = 0;
        std::optional<pid_t> pid;  // the owner process, when the window says (_NET_WM_PID)
        std::string instanceName;  // WM_CLASS, first part ("xterm", "gnome-terminal-server")
        std::string className;     // WM_CLASS, second part ("XTerm", "Gnome-terminal")
        std::string title;         // _NET_WM_NAME, else WM_NAME
        bool operator==(const Window&) const = default;
    };

    WindowSystem() = default;
    virtual ~WindowSystem() = default;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // True when a display is reachable.
    virtual bool isAvailable() = 0;
    // The managed application windows, oldest first.
    virtual std::vector<Window> clientWindows() = 0;
    // The window the desktop has active now, when there is one.
    virtual std::optional<WindowId> activeWindow() = 0;
    // Asks the window manager to bring the window forward (restoring it when minimised) and give
    // it the focus. False when there is no display or no such window.
    virtual bool activate(WindowId window) = 0;

    // The display of this session ($DISPLAY), opened on first use.
    static std::unique_ptr<WindowSystem> makeDefault();
    // A given display, such as ":42" (tests).
    static std::unique_ptr<WindowSystem> forDisplay(const std::string& displayName);
};

}  // namespace corvane
