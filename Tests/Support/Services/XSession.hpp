#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// A private X display for one test process: Xvfb on a free display number, openbox as the window
// manager and trayer as the tray host, each started with an argument vector and stopped at the
// end. Nothing of the developer's own desktop is used.
class XSession {
public:
    // Starts the three; nullopt (with the reason in `why`) when one of them cannot start.
    static std::unique_ptr<XSession> start(std::string& why);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }

    // --- Reading the display (through Xlib, a connection of its own).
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
    XSession() = default;
    std::string display_;
    std::filesystem::path home_;
    pid_t xvfb_ = -1;
    pid_t windowManager_ = -1;
    pid_t trayHost_ = -1;
    void* connection_ = nullptr;  // Display*
};

// Starts a program with an argument vector and an environment of its own; stops it at the end.
class ChildProgram {
public:
    ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Waits for the end; the exit status, or nullopt when it did not end in time (or was killed).
    std::optional<int> wait(std::chrono::milliseconds timeout);
    void signal(int number);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Polls `check` every 20 ms until it holds or the time is up.
bool waitFor(const std::function<bool()>& check, std::chrono::milliseconds timeout);

// The environment every child program of these tests gets: the temporary home's variables, the
// display, the xcb platform, and no session bus.
std::map<std::string, std::string> childEnvironment(const std::filesystem::path& home, const std::string& display);

// Where the tests leave their screenshots: "screens" in the build folder.
std::filesystem::path screensFolder();

}  // namespace corvane::test
