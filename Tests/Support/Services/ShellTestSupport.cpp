/*
 * Gives shell tests a Qt application without a screen, a wait that keeps its events flowing, and
 * private helper programs. Background carries the rest: PrivateBus and PrivateDisplay start their
 * daemons through it with descriptor 3 as a pipe, and take the address or display number from the
 * first line readLine() returns. Its destructor stops what was started, so a failed start() needs
 * no cleanup by the caller. startWindowManager() needs the name that PrivateDisplay::start() sets.
 */
#include "Support/Services/ShellTestSupport.hpp"

#include "Foundation/ChildProcess.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <cstring>
#include <thread>

extern char** environ;

namespace corvane::test {

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv, so they must outlive this call; the
    // application itself is never deleted.
    static int argc = 1;
    static char name[] = "shell-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The condition gets one last look after the time is up, since it may have come true
        // during the final events or sleep.
        if (clock.elapsed() > timeout.count()) return condition();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool haveProgram(const std::string& name) { return process::findProgram(name).has_value(); }

Background::~Background() { stop(); }

bool Background::start(const std::vector<std::string>& arguments, std::optional<int> reportFd,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
    int ends[2] = {-1, -1};
    // Close-on-exec keeps both ends out of the program; the dup2 action below makes the one copy
    // it gets, under the number reportFd.
    if (reportFd && ::pipe2(ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    if (reportFd != 1) posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    if (reportFd) posix_spawn_file_actions_adddup2(&files, ends[1], *reportFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the program leader of a new group with its own pid as the id, which lets
    // stop() signal -pid_ and reach its children too.
    posix_spawnattr_setpgroup(&attributes, 0);
    // Blocked and ignored signals survive exec, so both are reset; a SIGTERM blocked in the test
    // would otherwise stay blocked in the program.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto& [name, value] : environment) {
        std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(name + "="); });
        env.push_back(name + "=" + value);
    }
    // The pointers are taken only once env is complete, because growing the vector would move the
    // strings.
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int failed = ::posix_spawnp(&pid_, argv[0], &files, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    // With this copy left open, readLine() would not see the end of the pipe when the program
    // exits.
    if (reportFd) ::close(ends[1]);
    if (failed != 0) {
        pid_ = 0;
        if (reportFd) ::close(ends[0]);
        return false;
    }
    report_ = reportFd ? ends[0] : -1;
    return true;
}

// Bytes past the newline stay in buffered_ for the next call. The timeout covers the whole line,
// not each read; a closed pipe gives none, even when part of a line has arrived.
std::optional<std::string> Background::readLine(std::chrono::milliseconds timeout) {
    if (report_ < 0) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto newline = buffered_.find('\n'); newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd readable{report_, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[512];
        ssize_t n = ::read(report_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

bool Background::running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }

// Allows about a second (200 times 5 ms) after SIGTERM, then kills. Once the leader has been
// reaped, SIGKILL clears out group members that outlived it. With pid_ back at 0, a second call
// does nothing.
void Background::stop() {
    if (report_ >= 0) {
        ::close(report_);
        report_ = -1;
    }
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            ::kill(-pid_, SIGKILL);
            pid_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

bool PrivateBus::start() {
    if (!haveProgram("dbus-daemon")) return false;
    auto config = folder_.path() / "bus.conf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:path=" << (folder_.path() / "bus").string() << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    if (!daemon_.start({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile",
                        "--print-address=3"},
                       3))
        return false;
    auto line = daemon_.readLine();
    if (!line || line->empty()) return false;
    address_ = *line;
    return true;
}

bool PrivateDisplay::start() {
    if (!haveProgram("Xvfb")) return false;
    // Xvfb picks the number itself and writes it to descriptor 3, so "99" becomes ":99". -noreset
    // keeps the server from resetting when its last client leaves.
    if (!server_.start({"Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, 3))
        return false;
    auto line = server_.readLine();
    if (!line || line->empty()) return false;
    name_ = ":" + *line;
    return true;
}

bool PrivateDisplay::startWindowManager() {
    if (!haveProgram("openbox")) return false;
    if (!windowManager_.start({"openbox", "--sm-disable"}, std::nullopt, {{"DISPLAY", name_}})) return false;
    // Ready once it names itself on the root window, as EWMH window managers do.
    Display* display = XOpenDisplay(name_.c_str());
    if (!display) return false;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    bool ready = waitUntil(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // A property that is absent or of another type yields a count of 0, so only a window
            // id counts as found.
            bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                            &format, &count, &after, &data) == Success &&
                         data && count == 1;
            if (data) XFree(data);
            return found || !windowManager_.running();
        },
        std::chrono::seconds(20));
    XCloseDisplay(display);
    return ready && windowManager_.running();
}

TemporaryFolder::TemporaryFolder() {
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-shell-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace corvane::test
