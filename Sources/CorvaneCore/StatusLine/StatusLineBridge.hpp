#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// What corvane-hook does as Claude Code's status line: it saves the agent's usage windows and the
// session's name for the application, then runs the person's previous status-line command with the
// same input and hands back that command's output, so the status line looks as it did before.
class StatusLineBridge final {
public:
    StatusLineBridge() = delete;

    // `input` is the agent's status-line JSON as received; `cacheURL` is usage.json, `namesURL`
    // session-names.json; `chainCommandB64` the Base64 of the previous command, if any. Returns the
    // bytes to print: the chained command's output exactly as read, or nothing. Never throws.
    static std::string process(std::string_view input, const std::filesystem::path& cacheURL,
                               const std::filesystem::path& namesURL, const std::optional<std::string>& chainCommandB64,
                               double timeout) noexcept;

    // Runs `command` with /bin/sh -c as a process::ChildProcess (a process group of its own),
    // feeding it `input` and reading its standard output until it ends or `timeout` seconds pass;
    // at the limit the whole group gets SIGTERM and then SIGKILL, so a grandchild that keeps the
    // pipe open cannot hold the status line. Its standard error goes to /dev/null. Returns the
    // output as far as it got (nothing after a read failure), or nullopt when the shell cannot be
    // started. The child inherits the environment and working folder but no descriptor of ours,
    // and gets default signal handling (SIGPIPE included).
    static std::optional<std::string> run(const std::string& command, std::string_view input, double timeout);
};

}  // namespace corvane
