#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The launch switches the application reads. Arguments are matched as whole strings; a switch
// that takes a value takes the argument right after its first occurrence, whatever it is.
struct LaunchOptions {
    // The process's arguments after the program name, kept by the entry before anything else.
    static void setArguments(std::vector<std::string> arguments);
    static std::vector<std::string> arguments();

    static bool contains(const std::vector<std::string>& arguments, std::string_view flag);
    static std::optional<std::string> valueAfter(const std::vector<std::string>& arguments, std::string_view flag);

    // Demo mode: CORVANE_DEMO present (any value, an empty one too) or an argument "--demo".
    // Read afresh on every call.
    static bool isDemoMode();
    static bool isDemoMode(const std::vector<std::string>& arguments, bool demoVariablePresent);

    // How long the demo sessions' gate waits: CORVANE_DEMO_GATE_SECONDS when it holds a whole
    // number in base 10 (an optional leading "+" or "-"), else 90 seconds. Read afresh.
    static constexpr int64_t kDefaultDemoGateSeconds = 90;
    static int64_t demoGateSeconds();
    static int64_t demoGateSeconds(const std::optional<std::string>& variable);

    // How long a finished session stays in the table before it is dropped:
    // CORVANE_FINISHED_SESSION_SECONDS when it holds a whole number of seconds above 0 in base 10,
    // else 30 seconds. Read once, when the launch makes the agent model; the whole-program tests
    // shorten it so that they wait seconds for a session's age.
    static constexpr int64_t kDefaultFinishedSessionSeconds = 30;
    static int64_t finishedSessionSeconds();
    static int64_t finishedSessionSeconds(const std::optional<std::string>& variable);
};

// Whether a running application is this one: the same process, or the same application id
// (the desktop-entry id, else the executable's name) when both ids are known.
struct RunningApplication {
    int processID = 0;
    std::optional<std::string> applicationID;
};
inline constexpr std::string_view kApplicationID = "corvane";
bool isCorvane(const RunningApplication& application, int ownProcessID,
               const std::optional<std::string>& ownApplicationID);
bool isCorvane(const RunningApplication& application);

}  // namespace corvane
