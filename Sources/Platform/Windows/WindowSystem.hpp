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
        std::string appId;         // _GTK_APPLICATION_ID ("org.gnome.TextEditor"); empty when unset
        bool operator==(const Window&) const = default;
    };

    // A window's outer frame (the window manager's decoration included) in root coordinates: the
    // origin at the top left of the root window, y downward.
    struct Frame {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Frame&) const = default;
    };

    // One entry of the stacking list.
    struct Stacked {
        WindowId id = 0;
        std::optional<pid_t> pid;
        std::string type;  // the first _NET_WM_WINDOW_TYPE, such as "_NET_WM_WINDOW_TYPE_NORMAL"
        Frame frame;
        bool operator==(const Stacked&) const = default;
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

    // --- Placing other applications' windows. The defaults answer as a desktop without windows.
    // Whether synthetic input reaches other applications here (the XTest extension): what stands
    // for being allowed to control them.
    virtual bool isTrusted() { return false; }
    // One window as clientWindows() describes it.
    virtual std::optional<Window> window(WindowId) { return std::nullopt; }
    // The outer frame, the decoration given by _NET_FRAME_EXTENTS included.
    virtual std::optional<Frame> frame(WindowId) { return std::nullopt; }
    virtual bool isFullScreen(WindowId) { return false; }
    // Asks the window manager to give the window this outer frame: a maximised window is first
    // made normal (window managers ignore moves of maximised windows), then moved and resized by
    // _NET_MOVERESIZE_WINDOW. Waits up to a quarter of a second for the window to be configured and
    // gives the frame it has then; none when it cannot be read.
    virtual std::optional<Frame> moveResize(WindowId, const Frame&) { return std::nullopt; }
    // The managed windows front to back.
    virtual std::vector<Stacked> stacking() { return {}; }
    // Puts the window above the others without giving it the focus.
    virtual bool raise(WindowId) { return false; }
    // The process that holds the clipboard (the CLIPBOARD selection's owner): the _NET_WM_PID of
    // the owner window or of a window above it, else the X client's own process as the server
    // knows it. None when nobody holds it or the process cannot be told.
    virtual std::optional<pid_t> clipboardOwnerProcess() { return std::nullopt; }

    // The display of this session ($DISPLAY), opened on first use.
    static std::unique_ptr<WindowSystem> makeDefault();
    // A given display, such as ":42" (tests).
    static std::unique_ptr<WindowSystem> forDisplay(const std::string& displayName);
};

}  // namespace corvane
