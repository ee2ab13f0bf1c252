#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Git/GitStatus.hpp"

namespace corvane::git {

// How long one git run may take, and how long it gets after SIGTERM before its group is killed.
struct Limits {
    std::chrono::milliseconds timeout{5000};
    std::chrono::milliseconds grace{1000};
};

// The program the repository widget runs; fixed, never looked up in PATH.
inline constexpr const char* kProgram = "/usr/bin/git";

// The arguments every run starts with. A repository's own config may name programs for git to
// start (core.fsmonitor runs on every status); the folders come from agents, so none of them is
// trusted to pick what runs. Git's ownership check stays on.
std::vector<std::string> fixedArguments();

// Runs `program` (git, or a stand-in in tests) with the fixed arguments and then `arguments`, in
// `folder`: standard error to /dev/null, no terminal prompt, no optional locks, in a process group
// of its own that is stopped at the time-out. Its output trimmed of white space at both ends;
// nullopt when it could not start, failed, timed out or printed nothing.
std::optional<std::string> runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                      const std::filesystem::path& folder, Limits limits = {});

inline std::optional<std::string> run(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                                      Limits limits = {}) {
    return runProgram(kProgram, arguments, folder, limits);
}

// The top folder of the working tree holding `folder`, or nullopt.
std::optional<std::filesystem::path> topLevel(const std::filesystem::path& folder, Limits limits = {});

// The operation in progress, from the marker files in the git directory of `root` (a `.git`
// folder, or the one a `.git` file names).
std::optional<GitOperation> operation(const std::filesystem::path& root);

// The status of the working tree at `root`, operation included; nullopt when git gave none.
std::optional<GitStatus> status(const std::filesystem::path& root, Limits limits = {});

}  // namespace corvane::git
