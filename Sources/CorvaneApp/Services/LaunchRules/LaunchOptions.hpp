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

// What the command line asks of the program before anything else: to run, to print its usage or
// version and end, or to refuse an option it does not know. Known are the program's own switches,
// the toolkit's standard options, and "corvane:" links; other arguments that do not begin with "-"
// are left to the application.
struct LaunchCommand {
    enum class Action { run, help, version, unknownOption };
    Action action = Action::run;
    std::string option;  // the first unknown option, for unknownOption

    bool operator==(const LaunchCommand&) const = default;

    // "--help" (or "-h") wins over "--version", which wins over an unknown option. A switch's
    // value is never read as an option: a switch that takes a value takes the next argument,
    // whatever it is; one whose value may be left out takes the next argument only when that
    // does not begin with "-".
    static LaunchCommand read(const std::vector<std::string>& arguments);

    // The text of "--help", one line per switch, ending with a line feed (localized).
    static std::string usage();
    // "Corvane " with the version label the settings show ("v1.2.3", or the development label)
    // and a line feed.
    static std::string versionLine(std::string_view label);
    // "Corvane: unknown option '--x'" and a line feed (localized).
    static std::string unknownLine(std::string_view option);

    // Exit statuses: 0 after the usage or the version, 2 for an unknown option.
    static constexpr int kUsageError = 2;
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
