#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// A private X display for one test program: Xvfb on a free display number, with openbox as the
// window manager and trayer as the tray host where a test asks for them. Each is started with an
// argument vector, keeps its settings in a folder of its own, and is stopped with this object.
// Nothing of the developer's own desktop is used.
class PrivateDisplay {
public:
    struct Options {
        bool windowManager = true;  // openbox, which speaks EWMH
        bool trayHost = false;      // trayer, which holds the system tray
    };

    // The session bus address of everything on a private display: one where no bus is. With no
    // address at all, libdbus would start a bus for the display (X11 autolaunch) and leave it running.
    static constexpr const char* noSessionBus = "unix:path=/nonexistent/corvane-test-session-bus";

    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Starts the display and what `options` asks for and waits until each is ready; false, with
    // the reason in why(), when one of them cannot start.
    bool start(Options options);
    bool start() { return start(Options{}); }
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }  // ":NN"
    bool windowManagerRuns() { return windowManager_.running(); }

    // The whole environment of a program shown on this display, for ChildOptions with
    // emptyEnvironment: PATH, the given home with its XDG folders, the display, Qt through xcb, a
    // UTF-8 locale, and no session bus (noSessionBus).
    EnvironmentChanges programEnvironment(const std::filesystem::path& home) const;

    // --- Reading the display (through Xlib, on a connection of its own).
    struct Window {
        unsigned long id = 0;
        std::string title;
        bool viewable = false;
        int x = 0, y = 0, width = 0, height = 0;  // inside the frame, root coordinates
    };
    // The managed windows of a process (by _NET_WM_PID), in the window manager's list order.
    std::vector<Window> windowsOf(pid_t pid);
    // The windows the tray host holds.
    std::vector<unsigned long> trayIcons();
    // A window's area in root coordinates.
    std::optional<Window> describe(unsigned long window);
    // Asks for a new size as a pager would; the window manager applies its size rules.
    void requestSize(unsigned long window, int width, int height);
    // Sends Ctrl+<key> to a window (XTest through xdotool).
    bool sendCtrlKey(unsigned long window, const std::string& key);

private:
    bool fail(std::string why);

    std::string name_;
    std::string why_;
    std::optional<TemporaryFolder> settings_;
    ChildProcess server_;
    ChildProcess windowManager_;
    ChildProcess trayHost_;
    void* connection_ = nullptr;  // Display*
};

}  // namespace corvane::test
