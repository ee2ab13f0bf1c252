#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::process {

// Child processes are always started from an argument vector, never through a shell.

struct RunResult {
    std::optional<int> exitStatus;  // absent when the child was killed or timed out
    bool timedOut = false;
    std::string output;             // standard output (standard error is discarded)
};

// Runs a program to its end, at most `timeout` (then it is killed). A program name without "/" is
// looked up in PATH. Nullopt when it could not be started at all.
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
