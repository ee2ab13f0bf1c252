#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"
#include "Support/Services/PrivateBus.hpp"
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
        std::string screen = "1280x800x24";
        // The island's desktop: tint2 as a top panel reserving a strut (with its system tray),
        // a solid root colour, and optionally xcompmgr as compositor.
        bool topPanel = false;
        int topPanelHeight = 24;
        bool topPanelTray = true;
        bool compositor = false;
        std::string rootColour = {};  // for xsetroot -solid, e.g. "#3a6ea5"; empty leaves the root as is
        // The accessibility bus (at-spi-bus-launcher on a private session bus), so that programs on
        // the display publish their controls and tests find them by their accessible names.
        bool accessibilityBus = false;
    };

    // The session bus address of everything on a private display: one where no bus is. With no
    // address at all, libdbus would start a bus for the display (X11 autolaunch) and leave it running.
    static constexpr const char* noSessionBus = "unix:path=/nonexistent/corvane-test-session-bus";

    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Starts the display and what `options` asks for and waits until each is ready; when one of
    // them does not start, everything is stopped and started once more. False, with the reason in
    // why(), when the second try fails as well.
    bool start(Options options);
    bool start() { return start(Options{}); }
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }  // ":NN"
    bool windowManagerRuns() { return windowManager_.running(); }

    // The whole environment of a program shown on this display, for ChildOptions with
    // emptyEnvironment: PATH, the given home with its XDG folders, the display, Qt through xcb, a
    // UTF-8 locale, and no session bus (noSessionBus); with the accessibility bus, the private
    // session bus that leads to it and Qt's accessibility switched on.
    EnvironmentChanges programEnvironment(const std::filesystem::path& home) const;

    // The private session bus of the accessibility bus; none without one.
    std::optional<std::string> sessionBus() const;
    // The accessible names of every program's objects on the accessibility bus, depth first from
    // the registry, at most `depth` levels down (through gdbus, so keep the trees small).
    std::vector<std::string> accessibleNames(int depth = 8);
    // One object of the accessibility tree as a screen reader reads it.
    struct AccessibleNode {
        std::string name;
        std::string role;              // AT-SPI's role name: "toggle button", "label", "filler" …
        std::vector<unsigned> states;  // AT-SPI state numbers, e.g. 4 checked, 25 showing
        bool has(unsigned state) const;
    };
    // Every object on the accessibility bus with its name, role and states, depth first.
    std::vector<AccessibleNode> accessibleTree(int depth = 8);
    // A place on the screen as the accessibility bus gives it, in the screen's pixels.
    struct AccessibleRect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const AccessibleRect&) const = default;
    };
    // The screen extents of the first object named `name` (depth first), as a magnifier reads
    // them; none when no object has that name.
    std::optional<AccessibleRect> accessibleExtents(const std::string& name, int depth = 8);
    // The name of the deepest object under a point of the screen, as a mouse review asks the first
    // object named `within`; none when nothing is named so or the answer names no object.
    std::optional<std::string> accessibleNameAt(const std::string& within, int x, int y, int depth = 8);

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
    // Asks for a new size as a pager would, and waits until the window manager has dealt with the
    // request: then the window has the size the window manager's rules give it. False when the
    // window manager did not catch up within the test's patience.
    bool requestSize(unsigned long window, int width, int height);
    // Waits until the window manager has handled everything the display sent it before now (what
    // any client asked of it, the input it grabs): it answers a request for frame extents of a
    // window of this connection's own, and it handles its events in order. Only with a window
    // manager; false when it did not answer within the test's patience.
    [[nodiscard]] bool windowManagerCaughtUp();
    // Asks a window to close as a window manager does (WM_DELETE_WINDOW), straight to the window,
    // so that it reaches one no window manager handles too. False without a connection.
    bool askToClose(unsigned long window);
    // Sends Ctrl+<key> to a window (XTest through xdotool).
    bool sendCtrlKey(unsigned long window, const std::string& key);

    // --- The island's desktop.
    // Starts tint2 at the top, `height` px high across the screen, its system tray shown or not;
    // waits until the work area leaves room for it. Stopping it gives the room back (Xvfb cannot
    // change screen modes, so this is how a test changes the work area).
    bool startTopPanel(int height = 24, bool tray = true);
    void stopTopPanel();
    // tint2 starts itself anew when a compositor comes or goes, and the work area loses its room
    // meanwhile: both wait until a top panel that runs is back.
    bool startCompositor();
    void stopCompositor();
    // The output of a display tool run against this display (xprop, xwininfo, xdotool …).
    std::string run(const std::string& program, const std::vector<std::string>& arguments);
    std::string xprop(unsigned long window, const std::string& property) {
        return run("xprop", {"-id", std::to_string(window), property});
    }
    std::string windowTree() { return run("xwininfo", {"-root", "-tree"}); }
    // A screenshot of the whole root window into a PNG (import -window root).
    bool screenshot(const std::filesystem::path& png);
    // The work area of the first desktop (_NET_WORKAREA), when the window manager publishes one.
    struct Area {
        long x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Area> workArea();
    // Its top edge.
    std::optional<long> workAreaTop();

private:
    bool startOnce(const Options& options);
    void stopAll();
    bool fail(std::string why);
    bool startAccessibilityBus();
    // The top panel's window, while it runs.
    std::optional<unsigned long> topPanelWindow();
    bool waitForTopPanelAfter(std::optional<unsigned long> before);
    std::string accessibilityCall(std::vector<std::string> arguments);
    // The bus name and path of the first object named `name`, depth first from the registry.
    std::optional<std::pair<std::string, std::string>> findAccessible(const std::string& name, int depth);
    std::string accessibleName(const std::string& owner, const std::string& path);

    std::string name_;
    std::string why_;
    std::optional<TemporaryFolder> settings_;
    ChildProcess server_;
    ChildProcess windowManager_;
    ChildProcess trayHost_;
    ChildProcess topPanel_;
    int topPanelHeight_ = 0;
    ChildProcess compositor_;
    std::optional<PrivateBus> bus_;
    ChildProcess accessibilityLauncher_;
    void* connection_ = nullptr;  // Display*
};

}  // namespace corvane::test
