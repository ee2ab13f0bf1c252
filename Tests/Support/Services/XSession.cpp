/*
 * Builds a small X desktop for tests and runs programs on it. XSession::start() brings up Xvfb,
 * then openbox, then trayer, waiting for each to show that it is ready before the next step, and
 * gives back null with a reason when one does not. The session keeps one Xlib connection, which
 * its window and tray queries share, and its destructor takes everything down in reverse.
 * ChildProgram runs a program with exactly the environment it is handed, such as the one
 * childEnvironment() builds, and keeps its exit status once it is reaped.
 */
#include "Support/Services/XSession.hpp"

#include "Support/TestEnvironment.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace corvane::test {

namespace {

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
    return entries;
}

// Gives the pid, or -1 when the program could not be started. The child gets only `environment`,
// stays in this process's group and inherits any descriptor without close-on-exec, which is how
// Xvfb receives its pipe.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            bool quiet) {
    std::vector<char*> argv;
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = environment;
    std::vector<char*> envp;
    for (auto& entry : envCopy) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits about a second (100 times 10 ms) after SIGTERM before SIGKILL. Setting pid to -1 makes a
// later call do nothing, as the number may belong to another process by then.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

std::vector<std::string> withDisplay(const std::string& display, const std::filesystem::path& home) {
    std::vector<std::string> environment;
    for (const auto& entry : currentEnvironment()) {
        // rfind at position 0 tests the start of the entry. Every XDG_ variable goes and only
        // three folders are set anew, so XDG_RUNTIME_DIR is absent.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
            entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0 || entry.rfind("XDG_", 0) == 0)
            continue;
        environment.push_back(entry);
    }
    environment.push_back("DISPLAY=" + display);
    environment.push_back("HOME=" + home.string());
    environment.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    environment.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
    environment.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    return environment;
}

// The type is left open, so this reads the window id in _NET_SUPPORTING_WM_CHECK as well as the
// number in _NET_WM_PID. A missing or empty property gives none.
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
    // Xlib hands out format 32 data as an array of long, 8 bytes each on 64-bit Linux, so the
    // element type here must not be uint32_t.
    if (data && count == 1 && format == 32) value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
}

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

std::string titleOf(Display* display, ::Window window) {
    Atom property = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units: 1024 of them are at most 4096 bytes, and a longer title is
    // cut there. A title of another type than UTF8_STRING comes back empty.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    return title;
}

// Xlib's default handler ends the process on an error. A window can vanish between being listed
// and being asked about; with this handler the call just fails instead.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Walks the whole tree, since a docked icon hangs below the tray host's window and not directly
// below the root. Depth 0 is the starting window, which is not counted itself.
void collectEmbedded(Display* display, ::Window window, int depth, std::vector<unsigned long>& found) {
    if (depth > 0 && hasProperty(display, window, "_XEMBED_INFO")) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            found.push_back(window);
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) collectEmbedded(display, children[i], depth + 1, found);
    if (children) XFree(children);
}

}  // namespace

std::unique_ptr<XSession> XSession::start(std::string& why) {
    // Held from the first step on, so that each early return runs the destructor and stops what
    // has been started so far.
    std::unique_ptr<XSession> session(new XSession());
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        why = "no pipe";
        return nullptr;
    }
    // The write end goes to Xvfb, which writes the display number it chose into it.
    ::fcntl(channel[1], F_SETFD, 0);
    session->xvfb_ = spawn("Xvfb",
                           {"-displayfd", std::to_string(channel[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                            "-noreset"},
                           currentEnvironment(), true);
    ::close(channel[1]);
    if (session->xvfb_ <= 0) {
        ::close(channel[0]);
        why = "Xvfb could not be started";
        return nullptr;
    }
    std::string number;
    pollfd waiting{channel[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polling in steps of 100 ms keeps the deadline checked. The newline marks the number as
    // complete: "1" alone might be the start of "12". A read of 0 means the pipe was closed, and
    // the loop gives up early.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (::poll(&waiting, 1, 100) <= 0) continue;
        char buffer[32];
        ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, size_t(got));
    }
    ::close(channel[0]);
    if (number.find('\n') == std::string::npos) {
        why = "Xvfb did not say which display it took";
        return nullptr;
    }
    session->display_ = ":" + number.substr(0, number.find('\n'));

    Display* display = nullptr;
    waitFor([&] { return (display = XOpenDisplay(session->display_.c_str())) != nullptr; }, std::chrono::seconds(5));
    if (!display) {
        why = "the display " + session->display_ + " does not open";
        return nullptr;
    }
    session->connection_ = display;
    XSetErrorHandler(ignoreErrors);

    // The window manager and the tray host keep their settings in a folder of their own.
    std::string folder = (std::filesystem::temp_directory_path() / "corvane-xsession-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        why = "no folder for the desktop's settings";
        return nullptr;
    }
    session->home_ = folder;
    auto environment = withDisplay(session->display_, session->home_);

    session->windowManager_ = spawn("openbox", {"--sm-disable"}, environment, true);
    // An openbox that could not be spawned shows up here too: the property never appears and the
    // wait ends after 10 seconds.
    bool managed = waitFor(
        [&] {
            return cardinal(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK").has_value();
        },
        std::chrono::seconds(10));
    if (!managed) {
        why = "openbox did not start";
        return nullptr;
    }

    session->trayHost_ = spawn("trayer",
                               {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28",
                                "--SetDockType", "true", "--SetPartialStrut", "true", "--transparent", "false",
                                "--tint", "0x303540"},
                               environment, true);
    Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    bool hosted = waitFor([&] { return XGetSelectionOwner(display, tray) != None; }, std::chrono::seconds(10));
    if (!hosted) {
        why = "trayer did not take the system tray";
        return nullptr;
    }
    return session;
}

// The clients go before the server, and the connection is closed while Xvfb still runs, because
// Xlib ends the process when it finds a connection broken. The folder goes last, once the programs
// using it have been stopped.
XSession::~XSession() {
    stop(trayHost_);
    stop(windowManager_);
    if (connection_) XCloseDisplay(static_cast<Display*>(connection_));
    stop(xvfb_);
    std::error_code ignored;
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

// The list comes from the window manager, so a window it does not manage is missing here even when
// it is on screen. Windows without _NET_WM_PID are passed over.
std::vector<XSession::Window> XSession::windowsOf(pid_t pid) {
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
    auto* ids = reinterpret_cast<::Window*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        auto owner = cardinal(display, ids[i], "_NET_WM_PID");
        if (!owner || pid_t(*owner) != pid) continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, ids[i], &attributes)) continue;
        Window window;
        window.id = ids[i];
        window.title = titleOf(display, ids[i]);
        window.viewable = attributes.map_state == IsViewable;
        ::Window child = 0;
        // The attributes' own x and y are relative to the parent, which is the frame once openbox
        // has wrapped the window: a client at 1,20 in a frame at 100,100 gives 101,120.
        XTranslateCoordinates(display, ids[i], DefaultRootWindow(display), 0, 0, &window.x, &window.y, &child);
        window.width = attributes.width;
        window.height = attributes.height;
        windows.push_back(window);
    }
    XFree(data);
    return windows;
}

std::vector<unsigned long> XSession::trayIcons() {
    auto* display = static_cast<Display*>(connection_);
    std::vector<unsigned long> found;
    Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    if (XGetSelectionOwner(display, tray) == None) return found;
    collectEmbedded(display, DefaultRootWindow(display), 0, found);
    return found;
}

// Works for any window id, managed or not; none means the window could not be read, for instance
// because it is gone.
std::optional<XSession::Window> XSession::describe(unsigned long id) {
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

// XSync returns when the X server has taken the request, not when openbox has acted on it, so
// describe() may show the new size only later. Both sizes must be positive, as X rejects 0.
void XSession::requestSize(unsigned long window, int width, int height) {
    auto* display = static_cast<Display*>(connection_);
    XResizeWindow(display, window, unsigned(width), unsigned(height));
    XSync(display, False);
}

bool XSession::sendCtrlKey(unsigned long window, const std::string& key) {
    std::vector<std::string> environment = currentEnvironment();
    environment.push_back("DISPLAY=" + display_);
    // --sync holds the key back until the window is active.
    pid_t pid = spawn("xdotool", {"windowactivate", "--sync", std::to_string(window), "key", "--clearmodifiers", "ctrl+" + key},
                      environment, true);
    if (pid <= 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---------------------------------------------------------------------------------------------

ChildProgram::ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment) {
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    pid_ = spawn(program.string(), arguments, entries, false);
}

ChildProgram::~ChildProgram() {
    // A set status_ means the process has been reaped and its pid may belong to another by now.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Also collects the exit status, which wait() reads. A program killed by a signal gets 128 plus
// the signal's number, so SIGTERM (15) gives 143.
bool ChildProgram::running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

// On a timeout this gives none and leaves the program running; a program that could not be started
// gives none at once.
std::optional<int> ChildProgram::wait(std::chrono::milliseconds timeout) {
    waitFor([&] { return !running(); }, timeout);
    return status_;
}

void ChildProgram::signal(int number) {
    if (pid_ > 0 && !status_) ::kill(pid_, number);
}

// Checks at least once, even with a timeout of 0. It runs no event loop, so Qt events of this
// process are not handled meanwhile.
bool waitFor(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (check()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::map<std::string, std::string> childEnvironment(const std::filesystem::path& home, const std::string& display) {
    std::map<std::string, std::string> environment;
    // PATH is the one value taken over from this process; the rest is set here, so the user's own
    // settings folders are not passed on.
    if (const char* path = std::getenv("PATH")) environment["PATH"] = path;
    environment["HOME"] = home.string();
    environment["XDG_DATA_HOME"] = (home / ".local/share").string();
    environment["XDG_CONFIG_HOME"] = (home / ".config").string();
    environment["XDG_CACHE_HOME"] = (home / ".cache").string();
    environment["DISPLAY"] = display;
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["LANG"] = "C.UTF-8";
    return environment;
}

std::filesystem::path screensFolder() {
    // A bin folder /build/bin gives /build/screens. A folder that exists already is no error; a
    // real failure throws.
    std::filesystem::path folder = buildBin().parent_path() / "screens";
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace corvane::test
