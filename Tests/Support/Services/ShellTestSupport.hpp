#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// The process's QApplication on the offscreen platform (made once).
void ensureApplication();

// Runs the event loop until `condition` holds or the time is up; answers the condition.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Whether a program can be found in PATH.
bool haveProgram(const std::string& name);

// A background program started for one test and stopped (with its process group) when this goes.
class Background {
public:
    Background() = default;
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Starts `arguments`; when `reportFd` is given, the program's file descriptor `reportFd` is
    // a pipe whose first line readLine() returns. Standard output joins it when reportFd is 1.
    bool start(const std::vector<std::string>& arguments, std::optional<int> reportFd = std::nullopt,
               const std::vector<std::pair<std::string, std::string>>& environment = {});
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    pid_t pid() const { return pid_; }
    bool running() const;
    void stop();

private:
    pid_t pid_ = 0;
    int report_ = -1;
    std::string buffered_;
};

// A temporary folder removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A private D-Bus daemon on a socket of its own. It starts no services on demand, so only what a
// test puts on it answers.
class PrivateBus {
public:
    bool start();
    const std::string& address() const { return address_; }

private:
    TemporaryFolder folder_;
    Background daemon_;
    std::string address_;
};

// A private X server (Xvfb) on a free display number.
class PrivateDisplay {
public:
    bool start();
    const std::string& name() const { return name_; }  // ":NN"
    // Starts a window manager that speaks EWMH (openbox) on the display and waits until it runs.
    bool startWindowManager();
    bool windowManagerRuns() const { return windowManager_.running(); }

private:
    Background server_;
    Background windowManager_;
    std::string name_;
};


}  // namespace corvane::test
