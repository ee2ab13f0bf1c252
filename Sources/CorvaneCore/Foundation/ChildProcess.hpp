#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/UniqueFd.hpp"

namespace corvane::process {

// Child processes are always started from an argument vector, never through a shell string built
// here. A program name without "/" is looked up in PATH.

struct RunResult {
    std::optional<int> exitStatus;  // absent when the child was killed or timed out
    bool timedOut = false;
    bool readFailed = false;  // reading its output failed; `output` is what came before
    std::string output;       // standard output (standard error is discarded)
};

// How a child is wired. Standard error always goes to /dev/null, and the child gets none of our
// descriptors (ours are close-on-exec), default signal handling and an empty signal mask.
struct SpawnOptions {
    std::filesystem::path workingDirectory;  // empty: ours
    bool pipeInput = false;                  // standard input from finish()'s `input`; else /dev/null
    bool pipeOutput = false;                 // standard output collected by finish(); else /dev/null
    // A session of its own, so it outlives us and no terminal signal of ours reaches it; otherwise
    // a process group of its own, which is what time-outs and destruction stop.
    bool newSession = false;
    // Variables set for the child on top of ours (replacing ours of the same name).
    std::vector<std::pair<std::string, std::string>> environment;
    // Between SIGTERM and SIGKILL when the child runs out of time in finish().
    std::chrono::milliseconds terminationGrace{100};
};

// One started child. Whatever it spawns stays in its process group, and that whole group is
// stopped when the child runs out of time and when this object is destroyed before the child was
// reaped, so a grandchild holding a pipe open can never hold the caller.
class ChildProcess final {
public:
    using Clock = std::chrono::steady_clock;

    // Between SIGTERM and SIGKILL when a child runs out of time, unless its options say otherwise.
    static constexpr std::chrono::milliseconds kTerminationGrace{100};

    // Starts `arguments`; nullopt, with the reason in `error`, when it could not be started.
    static std::optional<ChildProcess> start(const std::vector<std::string>& arguments, const SpawnOptions& options,
                                             std::string* error = nullptr);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills the child's group with SIGKILL and reaps the child, unless it was finished or detached.
    ~ChildProcess();

    pid_t pid() const { return pid_; }

    // Writes `input` to the child (when its input is a pipe) and closes it, collects its output
    // (when piped; at most `outputLimit` bytes are kept, the rest is read and dropped) until the
    // child closes it, then waits for the child to end, all before `deadline`. At the deadline the
    // group gets SIGTERM, then SIGKILL after kTerminationGrace, and whatever it wrote until then
    // is kept. Reaps the child. Writing to a child that stopped reading fails quietly (SIGPIPE is
    // held off this thread meanwhile); a signal never cuts a wait short, and any other failure of
    // a wait ends it instead of spinning.
    RunResult finish(std::string_view input, Clock::time_point deadline, size_t outputLimit = SIZE_MAX);

    // Leaves the child to run on its own; a small waiter reaps it when it ends.
    void detach();

private:
    ChildProcess(pid_t pid, UniqueFd input, UniqueFd output) noexcept;
    void stopGroup(int signal) const;
    // finish()'s first part: feeds the input and collects the output until the child closes its
    // output (or takes all its input, when the output is not piped), the deadline passes or a
    // read fails.
    void exchange(std::string_view input, Clock::time_point deadline, size_t outputLimit, RunResult& result);
    void writeSome(std::string_view input, size_t& written);
    bool readSome(std::string& output, size_t outputLimit);  // false when reading failed

    pid_t pid_ = -1;  // -1 once reaped or detached
    UniqueFd input_;
    UniqueFd output_;
    std::chrono::milliseconds grace_ = kTerminationGrace;
};

// Runs a program to its end, at most `timeout` (then its group is stopped), with standard input on
// /dev/null and at most 1 MiB of its output kept. Nullopt when it could not be started at all.
std::optional<RunResult> run(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout,
                             const std::filesystem::path& workingDirectory = {});

// Starts a program that lives on its own (a new session; standard streams on /dev/null) and is
// reaped in the background. False, with the reason in `error`, when it could not be started.
bool spawnDetached(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory = {},
                   std::string* error = nullptr);

// The full path of a program found in PATH, or nullopt.
std::optional<std::filesystem::path> findProgram(std::string_view name);

// From /proc: the parent of a process, and a process followed by its ancestors (init excluded).
std::optional<pid_t> parentOf(pid_t pid);
std::vector<pid_t> lineage(pid_t pid);

// One variable of another process's environment (same user only), or nullopt.
std::optional<std::string> environmentOf(pid_t pid, std::string_view name);

}  // namespace corvane::process
