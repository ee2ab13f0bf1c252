#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// One run of a real program, as a shell would start it: its standard input fed from a string, its
// two output streams captured, with the test process's current environment.
struct ToolRun {
    std::string out;
    std::string err;
    int exitStatus = -1;       // -1 when it ended by a signal or did not end in time
    int signal = 0;            // the signal that ended it, if any
    bool timedOut = false;
    double seconds = 0;        // from start to exit
};

struct ToolOptions {
    std::string input;
    // Close our end of its standard output right away, so that its writes fail (EPIPE).
    bool closeOutputEarly = false;
    // Started by name through PATH (argv[0] is the bare name) rather than by path.
    bool throughPath = false;
    // Given up (and the process killed) after this long.
    std::chrono::milliseconds limit{20000};
};

ToolRun runTool(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const ToolOptions& options = {});

}  // namespace corvane::test
