/*
 * Runs a private X display for tests: an Xvfb server with, as the options ask, a window manager, a
 * panel, a tray, a compositor and an accessibility bus, each a child process with a home of its
 * own. The start goes in a fixed order, waiting after each program for a sign on the display or
 * the bus that it is ready. Afterwards tests look at the result through one shared Xlib
 * connection, through small tools such as xprop, or through gdbus calls whose printed replies are
 * parsed with regular expressions. Failures are kept as text in why_ and reported as false.
 * Stopping runs from the clients back to the server, and after it the display can be started
 * again.
 */
#include "Support/Services/PrivateDisplay.hpp"

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>

#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

// Xlib last: its macros (None, Bool, Status) would break the toolkit's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The process's own environment, a list of "NAME=value" strings that ends with a null pointer.
extern char** environ;

namespace corvane::test {

namespace {

using namespace std::chrono_literals;

// Reads the first 32-bit item of a property. A missing property still counts as Success in Xlib,
// with no items, so the count is checked as well as the call.
std::optional<unsigned long> cardinal(Display* display, ::Window window, const char* name) {
    Atom property = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success)
        return std::nullopt;
    std::optional<unsigned long> value;
    // Xlib hands out format 32 items as C longs, eight bytes wide on 64-bit Linux, so the data is
    // read as unsigned long and not as a 32-bit integer.
    if (data && count == 1 && format == 32) value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
}

// True also for a property that exists but is empty, which cardinal() would report as absent: the
// type is None only when the property is not there. startOnce() relies on this, since a client
// list without windows is a valid answer.
bool hasProperty(Display* display, ::Window window, const char* name) {
    Atom property = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                    &after, &data) == Success &&
                 type != None;
    if (data) XFree(data);
    return found;
}

// The window's title, or an empty string when it has none, is gone, or stores the title under
// another type than UTF8_STRING. The length 1024 counts 32-bit units, so at most 4096 bytes are
// read.
std::string titleOf(Display* display, ::Window window) {
    Atom property = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    return title;
}

// Xlib's default handler ends the process on a protocol error such as BadWindow. With this one the
// failing call just returns its failure value, which the readers here check.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// An icon still a child of the root is not embedded yet: the tray has not taken it (it may stand
// anywhere, in the middle of the screen), so it is not one the tray holds.
void collectEmbedded(Display* display, ::Window window, int depth, std::vector<unsigned long>& found) {
    // The root is depth 0 and its children depth 1, so an icon counts from depth 2 on, once some
    // other window is its parent. It must also be viewable, which needs its ancestors mapped too.
    if (depth > 1 && hasProperty(display, window, "_XEMBED_INFO")) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            found.push_back(window);
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Fails when the window went away during the walk; that branch is then skipped and the others
    // go on.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) collectEmbedded(display, children[i], depth + 1, found);
    if (children) XFree(children);
}

// The environment of the window manager and the tray host: the test's, on this display, with a home
// of their own and none of the session's runtime variables.
EnvironmentChanges desktopEnvironment(const std::string& display, const std::filesystem::path& home) {
    // The order matters: the session's XDG_ variables are dropped first, and those the desktop
    // needs are set afterwards over the dropped entries. For example "XDG_SEAT=seat0" gives the
    // key "XDG_SEAT" without a value, while XDG_CONFIG_HOME ends up inside the given home.
    EnvironmentChanges changes;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        if (text.starts_with("XDG_")) changes[text.substr(0, text.find('='))] = std::nullopt;
    }
    changes["DBUS_SESSION_BUS_ADDRESS"] = PrivateDisplay::noSessionBus;
    changes["DISPLAY"] = display;
    changes["HOME"] = home.string();
    changes["XDG_CONFIG_HOME"] = (home / ".config").string();
    changes["XDG_CACHE_HOME"] = (home / ".cache").string();
    changes["XDG_DATA_HOME"] = (home / ".local/share").string();
    changes["XDG_RUNTIME_DIR"] = runtimeFolder(home).string();
    return changes;
}

}  // namespace

PrivateDisplay::~PrivateDisplay() { stopAll(); }

// Also runs on a half-started display, between the two tries of start() and from the destructor.
// Programs that use the display, the bus or the settings folder end before these are taken away.
void PrivateDisplay::stopAll() {
    compositor_.stop();
    accessibilityLauncher_.stop();
    topPanel_.stop();
    trayHost_.stop();
    windowManager_.stop();
    // Closed before the server stops: Xlib ends the whole process when it finds the connection to
    // its server broken.
    if (connection_) XCloseDisplay(static_cast<Display*>(connection_));
    connection_ = nullptr;
    server_.stop();
    bus_.reset();
    settings_.reset();
    // With an empty name run() starts nothing, so later queries such as workArea() come back
    // empty.
    name_.clear();
}

// Returns false so that a failing step can record its reason and leave in one statement.
bool PrivateDisplay::fail(std::string why) {
    why_ = std::move(why);
    return false;
}

bool PrivateDisplay::start(Options options) {
    // A busy machine may keep one of the programs from coming up in time: everything is stopped and
    // started once more before the display counts as failed.
    if (startOnce(options)) return true;
    // Copied because the second try writes its own reason into why_. If both tries fail alike, the
    // text is, for example, "Xvfb is not installed (twice)"; otherwise both reasons are joined.
    const std::string first = why_;
    stopAll();
    why_.clear();
    if (startOnce(options)) return true;
    const std::string second = why_;
    stopAll();
    return fail(first == second ? first + " (twice)" : first + "; on the second try: " + second);
}

// One try at the whole start. On failure it leaves behind what already runs; start() cleans up
// with stopAll().
bool PrivateDisplay::startOnce(const Options& options) {
    if (!haveProgram("Xvfb")) return fail("Xvfb is not installed");
    // Xvfb writes the display number it took to descriptor 3 once it accepts connections.
    try {
        // The server picks a free display number itself, so tests running side by side do not have
        // to agree on one. An exception from the launch becomes an ordinary failure with its text
        // as the reason.
        server_ = ChildProcess::start(
            "Xvfb", {"-displayfd", "3", "-screen", "0", options.screen, "-nolisten", "tcp", "-noreset"},
            {.output = ChildOutput::discard, .errors = ChildOutput::discard, .reportFd = 3});
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    auto number = server_.readLine(20s);
    if (!number || number->empty()) return fail("Xvfb did not say which display it took");
    // The number "99" becomes the display name ":99".
    name_ = ":" + *number;

    Display* display = nullptr;
    waitUntil([&] { return (display = XOpenDisplay(name_.c_str())) != nullptr; }, 5s);
    if (!display) return fail("the display " + name_ + " does not open");
    // Stored before any further step can fail, so that stopAll() closes it in that case too.
    connection_ = display;
    // A window that goes away while it is read is no failure of the test.
    XSetErrorHandler(ignoreErrors);

    // Without a window manager and a tray host the start ends here, and the options for the root
    // colour, the panel, the accessibility bus and the compositor are not looked at.
    if (!options.windowManager && !options.trayHost) return true;
    // A fresh folder that the desktop programs get as their home; it has to last as long as they
    // run.
    settings_.emplace();
    ChildOptions desktop{.environment = desktopEnvironment(name_, settings_->path()),
                         .output = ChildOutput::discard,
                         .errors = ChildOutput::discard};
    if (options.windowManager) {
        if (!haveProgram("openbox")) return fail("openbox is not installed");
        windowManager_ = ChildProcess::start("openbox", {"--sm-disable"}, desktop);
        // Ready once it has listed the windows it manages. openbox names itself on the root window
        // (_NET_SUPPORTING_WM_CHECK) before it has taken over the windows already there, and a
        // window mapped in between is never managed: a dock's strut then never reaches the work
        // area. The client list comes at the end of its start.
        const ::Window root = DefaultRootWindow(display);
        // A window manager that has exited ends the wait early instead of using up the 20 seconds.
        // The wait then succeeds too, which is why the line after it asks again whether the
        // process runs.
        bool managed = waitUntil(
            [&] {
                return (cardinal(display, root, "_NET_SUPPORTING_WM_CHECK").has_value() &&
                        hasProperty(display, root, "_NET_CLIENT_LIST")) ||
                       !windowManager_.running();
            },
            20s);
        if (!managed || !windowManager_.running()) return fail("openbox did not start");
        // Even then a window mapped too soon may be missed; once it answers from its event loop
        // its start is over.
        if (!windowManagerCaughtUp()) return fail("openbox did not answer once started");
    }
    // The colour is no condition for the start: run() returns quietly when xsetroot is not
    // installed.
    if (!options.rootColour.empty()) run("xsetroot", {"-solid", options.rootColour});
    // The panel comes before the compositor, because startCompositor() notes the panel's window
    // and waits for its replacement.
    if (options.topPanel && !startTopPanel(options.topPanelHeight, options.topPanelTray)) return false;
    if (options.accessibilityBus && !startAccessibilityBus()) return false;
    if (options.compositor && !startCompositor()) return false;
    if (options.trayHost) {
        if (!haveProgram("trayer")) return fail("trayer is not installed");
        trayHost_ = ChildProcess::start(
            "trayer",
            {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28", "--SetDockType", "true",
             "--SetPartialStrut", "true", "--transparent", "false", "--tint", "0x303540"},
            desktop);
        // The program that owns this selection is the tray of screen 0. Icons look for that owner,
        // so the display is not ready for them before the selection is taken.
        Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
        if (!waitUntil([&] { return XGetSelectionOwner(display, tray) != None; }, 20s))
            return fail("trayer did not take the system tray");
    }
    return true;
}

// Runs a tool on this display and returns its standard output. An empty result may mean no
// display, no such program or no output; callers cannot tell these apart.
std::string PrivateDisplay::run(const std::string& program, const std::vector<std::string>& arguments) {
    if (name_.empty() || !haveProgram(program)) return {};
    auto child = ChildProcess::start(
        program, arguments,
        {.environment = {{"DISPLAY", name_}}, .output = ChildOutput::capture, .errors = ChildOutput::discard});
    return child.finish(20s).out;
}

// The part of the screen that the window manager leaves to ordinary windows, with what docks
// reserve taken off.
std::optional<PrivateDisplay::Area> PrivateDisplay::workArea() {
    const std::string text = run("xprop", {"-root", "_NET_WORKAREA"});
    // A set property prints as "_NET_WORKAREA(CARDINAL) = 0, 28, 1280, 772", which gives y 28 and
    // height 772. While it is not set, xprop prints a line without an equals sign, and the result
    // is nullopt.
    const auto equals = text.find('=');
    if (equals == std::string::npos) return std::nullopt;
    // "x, y, width, height" of the first desktop.
    Area area;
    if (std::sscanf(text.c_str() + equals + 1, " %ld, %ld, %ld, %ld", &area.x, &area.y, &area.width, &area.height) != 4)
        return std::nullopt;
    return area;
}

// The height reserved at the top of the screen: 0 without a panel there, nullopt while no work
// area is published.
std::optional<long> PrivateDisplay::workAreaTop() {
    const auto area = workArea();
    if (!area) return std::nullopt;
    return area->y;
}

// May be called again to change the height or the tray. Tray icons get four pixels less than the
// panel but at least eight: height 24 gives 20, height 10 gives 8. Success is read from the work
// area, so a window manager that publishes one must be running.
bool PrivateDisplay::startTopPanel(int height, bool tray) {
    if (!haveProgram("tint2")) return fail("tint2 is not installed");
    if (!settings_) settings_.emplace();
    // The old panel has to be gone with its reserved space first. With an unchanged height the
    // wait below would otherwise be met by the old panel's strut before the new one is up.
    stopTopPanel();
    const auto config = settings_->path() / "tint2rc";
    std::ofstream out(config);
    // Free space first, so the tray sits at the right end as a desktop's status icons do.
    out << "panel_items = " << (tray ? "FS" : "F") << "\n"
        << "panel_position = top center horizontal\n"
        << "panel_size = 100% " << height << "\n"
        << "panel_layer = bottom\n"
        << "panel_dock = 0\n"
        << "strut_policy = follow_size\n"
        << "panel_background_id = 0\n"
        << "systray_padding = 2 0 2\n"
        << "systray_sort = ascending\n"
        << "systray_icon_size = " << std::max(8, height - 4) << "\n"
        << "autohide = 0\n"
        << "wm_menu = 0\n";
    // Closed, and so written out in full, before tint2 reads it.
    out.close();
    // Kept for waitForTopPanelAfter(), which must see the same space reserved again.
    topPanelHeight_ = height;
    topPanel_ = ChildProcess::start("tint2", {"-c", config.string()},
                                    {.environment = desktopEnvironment(name_, settings_->path()),
                                     .output = ChildOutput::discard,
                                     .errors = ChildOutput::discard});
    // Exact equality is needed: a panel of height 30 is ready when the work area starts at y 30. A
    // panel that has exited ends the wait early and is then told apart by the second check.
    if (!waitUntil([&] { return workAreaTop() == height || !topPanel_.running(); }, 20s) || !topPanel_.running())
        return fail("tint2 did not reserve the top of the screen");
    return true;
}

// Returns once the space at the top is free again, or after ten seconds at the latest. An absent
// work area counts as free.
void PrivateDisplay::stopTopPanel() {
    if (!topPanel_.running()) return;
    topPanel_.stop();
    waitUntil([&] { return workAreaTop().value_or(0) == 0; }, 10s);
}

std::optional<unsigned long> PrivateDisplay::topPanelWindow() {
    // tint2 starts itself anew in the same process, so its window is found by its process.
    if (!connection_ || !topPanel_.running()) return std::nullopt;
    // The search goes through _NET_CLIENT_LIST and _NET_WM_PID, so right after a start or restart
    // there may be no window yet, and the result is nullopt.
    const auto windows = windowsOf(topPanel_.pid());
    if (windows.empty()) return std::nullopt;
    return windows.front().id;
}

// Waits for tint2 to come back with a new window after the compositor came or went. `before` is
// the window it had until then; without one there is nothing to wait for.
bool PrivateDisplay::waitForTopPanelAfter(std::optional<unsigned long> before) {
    if (!before) return true;
    return waitUntil(
        [&] {
            // A new window alone is not enough: its strut must have reached the work area again,
            // or a test would measure the screen without the panel. The wait also ends when the
            // panel's process does.
            const auto now = topPanelWindow();
            return (now && now != before && workAreaTop() == topPanelHeight_) || !topPanel_.running();
        },
        20s);
}

bool PrivateDisplay::startCompositor() {
    if (!haveProgram("xcompmgr")) return fail("xcompmgr is not installed");
    // Taken before the compositor starts. Read later, it could already be the new window, and the
    // wait for a different one would run out.
    const auto panel = topPanel_.running() ? topPanelWindow() : std::nullopt;
    compositor_ = ChildProcess::start(
        "xcompmgr", {},
        {.environment = {{"DISPLAY", name_}}, .output = ChildOutput::discard, .errors = ChildOutput::discard});
    auto* display = static_cast<Display*>(connection_);
    // The compositing manager of screen 0 owns this selection, and programs see from it that
    // compositing is available.
    const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
    if (!waitUntil([&] { return XGetSelectionOwner(display, selection) != None; }, 20s))
        return fail("xcompmgr did not take the compositor selection");
    if (!waitForTopPanelAfter(panel)) return fail("tint2 did not come back after the compositor started");
    return true;
}

void PrivateDisplay::stopCompositor() {
    if (!compositor_.running()) return;
    // As in startCompositor(), the old window is noted before the change that makes tint2 replace
    // it.
    const auto panel = topPanel_.running() ? topPanelWindow() : std::nullopt;
    compositor_.stop();
    waitForTopPanelAfter(panel);
}

// Read in this process: an image program started per picture takes most of a second on a busy
// machine, longer than some states a test photographs last on screen.
bool PrivateDisplay::screenshot(const std::filesystem::path& png) {
    ::Display* x = XOpenDisplay(name_.c_str());
    if (!x) return false;
    // The picture is read over a connection opened for this call alone, so connection_ plays no
    // part in it.
    const ::Window root = DefaultRootWindow(x);
    XWindowAttributes attributes{};
    // XGetImage needs the size from the attributes, so it is tried only when they could be read;
    // either failure leaves the image null and the result false.
    XImage* image = XGetWindowAttributes(x, root, &attributes)
                        ? XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)
                        : nullptr;
    bool written = false;
    if (image) {
        QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
        for (int y = 0; y < attributes.height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int column = 0; column < attributes.width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, y);
                // The shifts expect eight bits per colour in the order red, green, blue, as on a
                // 24-bit screen. A pixel 0x303540 gives red 0x30, green 0x35 and blue 0x40.
                line[column] = qRgb(int((pixel & image->red_mask) >> 16), int((pixel & image->green_mask) >> 8),
                                    int(pixel & image->blue_mask));
            }
        }
        // The QImage holds its own copy of the pixels by now, so the X image can go before the
        // file is written.
        XDestroyImage(image);
        written = picture.save(QString::fromStdString(png.string()), "PNG");
    }
    XCloseDisplay(x);
    return written;
}

// The environment for the program under test. It is built up from nothing, with PATH alone taken
// over from the test process, and points home, data, settings, cache and runtime folders at
// `home`.
EnvironmentChanges PrivateDisplay::programEnvironment(const std::filesystem::path& home) const {
    EnvironmentChanges environment;
    if (const char* path = std::getenv("PATH")) environment["PATH"] = path;
    environment["HOME"] = home.string();
    environment["XDG_DATA_HOME"] = (home / ".local/share").string();
    environment["XDG_CONFIG_HOME"] = (home / ".config").string();
    environment["XDG_CACHE_HOME"] = (home / ".cache").string();
    environment["XDG_RUNTIME_DIR"] = runtimeFolder(home).string();
    environment["DISPLAY"] = name_;
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["LANG"] = "C.UTF-8";
    environment["DBUS_SESSION_BUS_ADDRESS"] = noSessionBus;
    // With the accessibility bus running, the program joins the same session bus as the launcher.
    // Qt is told to expose its widgets at once; by default it waits until an assistive tool is
    // active.
    if (bus_) {
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus_->address();
        environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    }
    return environment;
}

// The private bus exists only after startAccessibilityBus() was reached; without it there is no
// address to give.
std::optional<std::string> PrivateDisplay::sessionBus() const {
    if (!bus_) return std::nullopt;
    return bus_->address();
}

bool PrivateDisplay::startAccessibilityBus() {
    const char* launcher = "/usr/libexec/at-spi-bus-launcher";
    if (!std::filesystem::exists(launcher)) return fail("at-spi-bus-launcher is not installed");
    if (!haveProgram("gdbus")) return fail("gdbus is not installed");
    // The bus must be up before the launcher starts, since the launcher connects to it and claims
    // org.a11y.Bus there.
    bus_.emplace();
    if (!bus_->start()) return fail(bus_->why());
    if (!settings_) settings_.emplace();
    EnvironmentChanges environment = desktopEnvironment(name_, settings_->path());
    // Replaces the noSessionBus entry that desktopEnvironment() puts in for the other desktop
    // programs.
    environment["DBUS_SESSION_BUS_ADDRESS"] = bus_->address();
    // Its switches (screen reader on or off) live in GSettings: in memory here, never in a dconf
    // database, so a test may flip them freely.
    environment["GSETTINGS_BACKEND"] = "memory";
    accessibilityLauncher_ = ChildProcess::start(
        launcher, {"--launch-immediately"},
        {.environment = environment, .output = ChildOutput::discard, .errors = ChildOutput::discard});
    // Ready once it hands out the accessibility bus's address.
    if (!waitUntil(
            [&] {
                // While nobody answers, the call returns an empty string and is simply repeated; a
                // reply that contains "unix:" carries the address.
                return accessibilityCall({"--session-bus", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                                          "--method", "org.a11y.Bus.GetAddress"})
                           .find("unix:") != std::string::npos;
            },
            20s))
        return fail("at-spi-bus-launcher did not hand out the accessibility bus");
    return true;
}

// gdbus on the private session bus ("--session-bus" as the first argument) or on the accessibility
// bus; its printed reply, or nothing.
std::string PrivateDisplay::accessibilityCall(std::vector<std::string> arguments) {
    // The argument list is taken by value, as the marker is removed from it and the gdbus options
    // are put in front.
    if (!bus_) return {};
    std::string address = bus_->address();
    if (!arguments.empty() && arguments.front() == "--session-bus") {
        arguments.erase(arguments.begin());
    } else {
        // The accessibility bus is a bus of its own, and its address has to be asked for on the
        // session bus. This inner call carries the marker, so the recursion goes one level deep.
        const std::string reply = accessibilityCall({"--session-bus", "--dest", "org.a11y.Bus", "--object-path",
                                                     "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"});
        const auto start = reply.find('\'');
        const auto end = reply.find('\'', start + 1);
        if (start == std::string::npos || end == std::string::npos) return {};
        // The address is what stands between the first two quotes: "('unix:path=/tmp/bus',)" gives
        // "unix:path=/tmp/bus".
        address = reply.substr(start + 1, end - start - 1);
    }
    arguments.insert(arguments.begin(), {"call", "--address", address});
    auto child = ChildProcess::start(
        "gdbus", arguments,
        {.environment = {{"DISPLAY", name_}}, .output = ChildOutput::capture, .errors = ChildOutput::discard});
    // Waiting runs the event loop: the test's own application answers these calls on its main thread.
    if (!child.wait(10s)) return {};
    return child.output();
}

// Walks the accessibility tree from the registry's root and collects names, parents before their
// children. The root is level 0 and level `depth` is still included, so depth 1 covers the root
// and the applications. Each object costs a gdbus process or two, so a large depth is slow.
std::vector<std::string> PrivateDisplay::accessibleNames(int depth) {
    std::vector<std::string> names;
    // gdbus names the type of the first path of a list only.
    const std::regex child("\\('([^']*)', (?:objectpath )?'([^']*)'\\)");
    // Matches a string inside a variant as gdbus prints it: "(<'Save'>,)" gives "Save". Backslash
    // escapes are stepped over, so an escaped quote does not end the match.
    const std::regex name("\\(<'((?:[^'\\\\]|\\\\.)*)'>,\\)");
    std::function<void(const std::string&, const std::string&, int)> walk = [&](const std::string& owner,
                                                                                const std::string& path, int level) {
        const std::string own =
            accessibilityCall({"--dest", owner, "--object-path", path, "--method",
                               "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name"});
        std::smatch found;
        // An object without a name is left out, but its children are still visited.
        if (std::regex_search(own, found, name) && !found[1].str().empty()) names.push_back(found[1]);
        if (level >= depth) return;
        // Each child is a pair of bus name and object path. The bus name goes along on the walk
        // because every application answers for its own objects. The reply stays in a local
        // string, since the iterator below points into it.
        const std::string children = accessibilityCall(
            {"--dest", owner, "--object-path", path, "--method", "org.a11y.atspi.Accessible.GetChildren"});
        for (auto it = std::sregex_iterator(children.begin(), children.end(), child); it != std::sregex_iterator();
             ++it)
            walk((*it)[1], (*it)[2], level + 1);
    };
    walk("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", 0);
    return names;
}

// `state` is a bit number in the AT-SPI state set, not a mask.
bool PrivateDisplay::AccessibleNode::has(unsigned state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
}

// The same walk as accessibleNames(), but it keeps unnamed objects too, with role and states. An
// object that does not answer still gives a node, with the unanswered fields empty.
std::vector<PrivateDisplay::AccessibleNode> PrivateDisplay::accessibleTree(int depth) {
    std::vector<AccessibleNode> nodes;
    // gdbus names the type of the first path of a list only.
    const std::regex child("\\('([^']*)', (?:objectpath )?'([^']*)'\\)");
    const std::regex name("\\(<'((?:[^'\\\\]|\\\\.)*)'>,\\)");
    // A plain string reply, without the variant brackets of a property: "('push button',)" gives
    // "push button".
    const std::regex role("\\('((?:[^'\\\\]|\\\\.)*)',\\)");
    const std::regex words("\\[(?:uint32 )?(\\d+), (\\d+)\\]");
    std::function<void(const std::string&, const std::string&, int)> walk = [&](const std::string& owner,
                                                                                const std::string& path, int level) {
        AccessibleNode node;
        const auto call = [&](std::vector<std::string> method) {
            // Puts the destination and object path in front, so that the calls below name just the
            // method and its arguments.
            method.insert(method.begin(), {"--dest", owner, "--object-path", path, "--method"});
            return accessibilityCall(std::move(method));
        };
        std::smatch found;
        const std::string own = call({"org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name"});
        if (std::regex_search(own, found, name)) node.name = found[1];
        const std::string roleName = call({"org.a11y.atspi.Accessible.GetRoleName"});
        if (std::regex_search(roleName, found, role)) node.role = found[1];
        const std::string state = call({"org.a11y.atspi.Accessible.GetState"});
        if (std::regex_search(state, found, words)) {
            // The state set comes as two 32-bit words, the low one first. "[uint32 256, 1]" is bit
            // 8 from the first word and bit 32 from the second, so states becomes 8 and 32.
            const uint64_t bits = std::stoull(found[1]) | (std::stoull(found[2]) << 32);
            for (unsigned bit = 0; bit < 64; ++bit)
                if (bits & (uint64_t(1) << bit)) node.states.push_back(bit);
        }
        // Added before the children are visited, which puts a parent ahead of its descendants in
        // the list. The node is moved from here and must not be used further down.
        nodes.push_back(std::move(node));
        if (level >= depth) return;
        const std::string children = call({"org.a11y.atspi.Accessible.GetChildren"});
        for (auto it = std::sregex_iterator(children.begin(), children.end(), child); it != std::sregex_iterator();
             ++it)
            walk((*it)[1], (*it)[2], level + 1);
    };
    walk("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", 0);
    return nodes;
}

// An empty string stands both for an object without a name and for a call that failed.
std::string PrivateDisplay::accessibleName(const std::string& owner, const std::string& path) {
    const std::regex name("\\(<'((?:[^'\\\\]|\\\\.)*)'>,\\)");
    const std::string own =
        accessibilityCall({"--dest", owner, "--object-path", path, "--method", "org.freedesktop.DBus.Properties.Get",
                           "org.a11y.atspi.Accessible", "Name"});
    std::smatch found;
    return std::regex_search(own, found, name) ? found[1].str() : std::string();
}

// Finds the first object, depth first, whose name is exactly `name`, and returns its bus name and
// object path for further calls. The registry's root itself is not compared.
std::optional<std::pair<std::string, std::string>> PrivateDisplay::findAccessible(const std::string& name, int depth) {
    // gdbus names the type of the first path of a list only.
    const std::regex child("\\('([^']*)', (?:objectpath )?'([^']*)'\\)");
    std::optional<std::pair<std::string, std::string>> found;
    std::function<void(const std::string&, const std::string&, int)> walk = [&](const std::string& owner,
                                                                                const std::string& path, int level) {
        // Once something is found, the remaining levels return without another gdbus call.
        if (found) return;
        if (level > 0 && accessibleName(owner, path) == name) {
            found = std::pair{owner, path};
            return;
        }
        if (level >= depth) return;
        const std::string children = accessibilityCall(
            {"--dest", owner, "--object-path", path, "--method", "org.a11y.atspi.Accessible.GetChildren"});
        for (auto it = std::sregex_iterator(children.begin(), children.end(), child);
             it != std::sregex_iterator() && !found; ++it)
            walk((*it)[1], (*it)[2], level + 1);
    };
    walk("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", 0);
    return found;
}

// Position and size on the screen of the first object with this name; nullopt when there is none
// or it gives no extents.
std::optional<PrivateDisplay::AccessibleRect> PrivateDisplay::accessibleExtents(const std::string& name, int depth) {
    const auto object = findAccessible(name, depth);
    if (!object) return std::nullopt;
    // Coordinate type 0: the screen's.
    const std::string reply = accessibilityCall({"--dest", object->first, "--object-path", object->second, "--method",
                                                 "org.a11y.atspi.Component.GetExtents", "0"});
    // "((10, 20, 300, 40),)" is x 10, y 20, width 300, height 40. The minus sign is allowed
    // because an object may lie partly left of or above the screen.
    const std::regex rect("\\(\\((-?\\d+), (-?\\d+), (-?\\d+), (-?\\d+)\\),\\)");
    std::smatch found;
    if (!std::regex_search(reply, found, rect)) return std::nullopt;
    return AccessibleRect{std::stoi(found[1]), std::stoi(found[2]), std::stoi(found[3]), std::stoi(found[4])};
}

// Asks the object named `within` what lies at a screen point. An empty string means an object
// without a name is there, while nullopt means no object was reported.
std::optional<std::string> PrivateDisplay::accessibleNameAt(const std::string& within, int x, int y, int depth) {
    const auto object = findAccessible(within, depth);
    if (!object) return std::nullopt;
    const std::string reply =
        accessibilityCall({"--dest", object->first, "--object-path", object->second, "--method",
                           "org.a11y.atspi.Component.GetAccessibleAtPoint", std::to_string(x), std::to_string(y), "0"});
    const std::regex reference("\\(\\('([^']*)', (?:objectpath )?'([^']*)'\\),\\)");
    std::smatch found;
    // AT-SPI answers "no object" with a path that ends in "/null" and not with an error, so that
    // path must not be asked for a name.
    if (!std::regex_search(reply, found, reference) || found[2].str().ends_with("/null")) return std::nullopt;
    return accessibleName(found[1], found[2]);
}

// The windows of one process, taken from the list the window manager keeps on the root window.
// Windows it does not manage, such as menus or tray icons, are not in that list; describe() can
// read those by id. The display must have been started.
std::vector<PrivateDisplay::Window> PrivateDisplay::windowsOf(pid_t pid) {
    auto* display = static_cast<Display*>(connection_);
    std::vector<Window> windows;
    Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) != Success ||
        !data)
        return windows;
    // Xlib stores 32-bit items as longs, the width of ::Window, so the array can be read as window
    // ids directly.
    auto* ids = reinterpret_cast<::Window*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        auto owner = cardinal(display, ids[i], "_NET_WM_PID");
        // _NET_WM_PID is set by the program itself, so a window without it cannot be matched to a
        // process and is skipped.
        if (!owner || pid_t(*owner) != pid) continue;
        XWindowAttributes attributes;
        // The list may name a window that has closed since; it is left out.
        if (!XGetWindowAttributes(display, ids[i], &attributes)) continue;
        Window window;
        window.id = ids[i];
        window.title = titleOf(display, ids[i]);
        window.viewable = attributes.map_state == IsViewable;
        ::Window child = 0;
        // The attributes give a position relative to the parent, which is usually the window
        // manager's frame. Translating the window's own corner (0, 0) gives its place on the
        // screen.
        XTranslateCoordinates(display, ids[i], DefaultRootWindow(display), 0, 0, &window.x, &window.y, &child);
        window.width = attributes.width;
        window.height = attributes.height;
        windows.push_back(window);
    }
    XFree(data);
    return windows;
}

std::vector<unsigned long> PrivateDisplay::trayIcons() {
    auto* display = static_cast<Display*>(connection_);
    std::vector<unsigned long> found;
    Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    // Without a tray nothing can be embedded, so an icon window left in the tree is not searched
    // for.
    if (XGetSelectionOwner(display, tray) == None) return found;
    collectEmbedded(display, DefaultRootWindow(display), 0, found);
    return found;
}

// Reads any window by its id, managed or not. nullopt means that it no longer exists; this depends
// on ignoreErrors, as Xlib's default handler would end the test there.
std::optional<PrivateDisplay::Window> PrivateDisplay::describe(unsigned long id) {
    auto* display = static_cast<Display*>(connection_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, id, &attributes)) return std::nullopt;
    Window window;
    window.id = id;
    window.title = titleOf(display, id);
    window.viewable = attributes.map_state == IsViewable;
    ::Window child = 0;
    XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &window.x, &window.y, &child);
    window.width = attributes.width;
    window.height = attributes.height;
    return window;
}

// True means that the window manager has dealt with the request, not that it granted this size:
// read the size with describe() afterwards.
bool PrivateDisplay::requestSize(unsigned long window, int width, int height) {
    auto* display = static_cast<Display*>(connection_);
    // The window manager redirects the request to itself; the marker after it comes to it later.
    XResizeWindow(display, window, unsigned(width), unsigned(height));
    return windowManagerCaughtUp();
}

// Asks as a window's close button does, so the program may still show a question or stay open.
// True says that the request was sent, not that the window closed.
bool PrivateDisplay::askToClose(unsigned long window) {
    auto* display = static_cast<Display*>(connection_);
    if (!display) return false;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    request.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the program itself.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &request);
    // Xlib keeps requests in a buffer; without the flush the message could stay there until some
    // later call.
    XFlush(display);
    return sent != 0;
}

// Makes sure the window manager has handled what was sent to it before. It reads its events in
// order, so once it answers a question put last, the earlier ones are done. False after five
// seconds without an answer.
bool PrivateDisplay::windowManagerCaughtUp() {
    auto* display = static_cast<Display*>(connection_);
    if (!display) return false;
    const ::Window root = DefaultRootWindow(display);
    // Never mapped, so nothing but the request makes the window manager write on it.
    const ::Window marker = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    // Selected before the question is asked, so that the answer, a property written on the marker,
    // cannot slip past unseen.
    XSelectInput(display, marker, PropertyChangeMask);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    const auto ask = [&] {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = marker;
        request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        // Messages for the window manager go to the root window with these two masks, because it
        // is the client that listens there for them.
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XFlush(display);
    };
    // A window manager still starting may not listen on the root window yet: the question is asked
    // again now and then, and any answer comes after everything sent before the first.
    ask();
    auto asked = std::chrono::steady_clock::now();
    bool answered = false;
    waitUntil(
        [&] {
            XEvent event;
            // Takes the waiting events without blocking. Other properties may change on the marker
            // too, so only the frame extents count as the answer.
            while (XCheckTypedWindowEvent(display, marker, PropertyNotify, &event))
                if (event.xproperty.atom == extents) answered = true;
            // Asks again when more than 100 ms have passed since the last question, so a slow
            // manager is not flooded at each poll.
            if (!answered && std::chrono::steady_clock::now() - asked > 100ms) {
                ask();
                asked = std::chrono::steady_clock::now();
            }
            return answered;
        },
        5s);
    XDestroyWindow(display, marker);
    // Waits until the server has dealt with the removal, so errors from late requests reach the
    // handler now and not in a later call.
    XSync(display, False);
    return answered;
}

// Activates the window first and waits for that, since the key goes to whatever window has the
// focus. The key "w" is sent as "ctrl+w", with held modifiers released meanwhile. False when
// xdotool reports a failure.
bool PrivateDisplay::sendCtrlKey(unsigned long window, const std::string& key) {
    auto run = ChildProcess::run(
        "xdotool", {"windowactivate", "--sync", std::to_string(window), "key", "--clearmodifiers", "ctrl+" + key},
        {.environment = {{"DISPLAY", name_}}, .output = ChildOutput::discard, .errors = ChildOutput::discard});
    return run.exitStatus == 0;
}

}  // namespace corvane::test
