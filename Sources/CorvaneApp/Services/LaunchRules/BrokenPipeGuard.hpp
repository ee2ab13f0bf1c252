#pragma once

#include <filesystem>
#include <optional>

namespace corvane {

// Keeps a write to a closed pipe or socket from ending the process: SIGPIPE is caught (the write
// then fails with EPIPE) and each event is noted in a small log with a stack trace. A handler
// rather than SIG_IGN, so that child processes get the default disposition back at exec.
struct BrokenPipeGuard {
    static constexpr long kMaximumLogSize = 64 * 1024;
    static constexpr int kMaximumReports = 10;
    // Frames of the stack trace in one report.
    static constexpr int kMaximumFrames = 48;

    // Creates the log's folder (0700), deletes a log over 64 KiB, opens it for appending (0600,
    // close-on-exec), replaces an earlier log, resets the report count and installs the handler
    // (interrupted calls restart). Without a log the signal is still caught and nothing written.
    static void install(const std::optional<std::filesystem::path>& log);
    // Puts the same handler back, for after another component installed its own signal handlers.
    static void reinstallHandler();

    // The standard log: "brokenpipe.log" in the Application Support folder.
    static std::filesystem::path standardLog();
};

}  // namespace corvane
