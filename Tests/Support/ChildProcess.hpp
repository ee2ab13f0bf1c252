#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// Changes to a child's environment: a value sets the variable, nullopt removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Where a child's standard output or standard error goes.
enum class ChildOutput {
    capture,  // into a pipe that output() or errors() reads
    discard,  // /dev/null
    inherit,  // the test program's own, so that it shows in the test log
};

struct ChildOptions {
    // Changes to the test program's environment (which carries the temporary home).
    EnvironmentChanges environment{};
    // Start from an empty environment instead: the child sees only what `environment` sets.
    bool emptyEnvironment = false;
    // Written to standard input, which is then closed; without it standard input is /dev/null.
    std::optional<std::string> input{};
    // The working folder; empty keeps the test's.
    std::filesystem::path folder{};
    // argv[0] when it should not be the program as given.
    std::string argv0{};
    ChildOutput output = ChildOutput::capture;  // standard output
    ChildOutput errors = ChildOutput::capture;  // standard error
    // One more descriptor of the child with this number: a pipe whose lines readLine() returns
    // (Xvfb's -displayfd, dbus-daemon's --print-address).
    std::optional<int> reportFd{};
    // The input is written but standard input stays open until the object goes, as with a
    // writer that never closes its end.
    bool keepInputOpen = false;
    // Our end of its standard output is closed at once, so that its writes fail (EPIPE).
    bool closeOutputEarly = false;
};

// How a child that was waited for to its end ended.
struct ChildRun {
    std::string out;
    std::string err;
    int exitStatus = -1;  // -1 when it ended by a signal or did not end in time
    int signal = 0;       // the signal that ended it, if any
    bool timedOut = false;
    double seconds = 0;  // from start to exit
};

// A program started by a test with an argument vector, never through a shell. It runs in a
// process group of its own with every signal at its default and only its standard streams (and
// the report descriptor) open. Whatever of its group still runs when the object goes is stopped.
class ChildProcess {
public:
    ChildProcess() = default;  // no process
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    // Starts `program` with `arguments` after argv[0]. A program name without "/" is looked up in
    // the child's PATH and stays argv[0] as given. Throws std::runtime_error when it cannot start.
    static ChildProcess start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              ChildOptions options = {});
    // Starts it and waits for its end (finish()).
    static ChildRun run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        ChildOptions options = {}, std::chrono::milliseconds limit = std::chrono::seconds(20));

    pid_t pid() const { return pid_; }
    // Whether it has ended; collects what it wrote meanwhile and reaps it once it has.
    bool finished();
    bool running() { return pid_ > 0 && !finished(); }
    // The exit status, once it has ended normally.
    std::optional<int> exitCode() const;
    // Waits for its end (through waitUntil, so a Qt event loop keeps running); the exit status, or
    // nullopt when it did not end in time or ended by a signal. It is left running on a time-out.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Writes the rest of the input, reads both outputs to their end and waits for the exit, all
    // within `limit` from now; past it the process group is killed and the run counts as timed out.
    ChildRun finish(std::chrono::milliseconds limit);

    // Sends a signal to the process alone.
    void signal(int number) const;
    // Ends its whole process group: SIGTERM, then SIGKILL to what is left after `grace`.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(2));

    // What it wrote on its standard output and standard error so far.
    const std::string& output();
    const std::string& errors();
    // The next line written to the report descriptor, without its newline; nullopt when none came
    // within `timeout` or the descriptor was closed.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    void collect();
    bool reap(int options);
    void closeAll();

    pid_t pid_ = -1;
    std::chrono::steady_clock::time_point startedAt_;
    std::optional<int> status_;  // the raw wait status, once reaped
    int in_ = -1, out_ = -1, err_ = -1, report_ = -1;
    int heldInput_ = -1;  // a second end of standard input, with keepInputOpen
    std::string input_;
    size_t written_ = 0;
    std::string output_, errors_, reported_;
};

// Whether a program can be found in PATH.
bool haveProgram(const std::string& name);

}  // namespace corvane::test
