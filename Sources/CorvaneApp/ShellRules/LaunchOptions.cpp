/*
 * Keeps the process's arguments behind a mutex and answers questions about them and about a few
 * environment variables. Each setting has two forms: one without parameters that reads the process
 * state, and one that takes that state as values and holds the rule, so the rule can be run on any
 * input. Text that does not parse as a number gives the default rather than an error.
 */
#include "CorvaneApp/ShellRules/LaunchOptions.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <mutex>

#include "Foundation/Locations.hpp"

namespace corvane {

namespace {
std::mutex argumentsMutex;
// A function-local static is built on first use, so it is ready even for a caller that runs during
// static initialization.
std::vector<std::string>& storedArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}
}  // namespace

void LaunchOptions::setArguments(std::vector<std::string> arguments) {
    std::lock_guard lock(argumentsMutex);
    storedArguments() = std::move(arguments);
}

// Returns a copy made under the lock, so the caller can go on reading it while setArguments()
// replaces the list.
std::vector<std::string> LaunchOptions::arguments() {
    std::lock_guard lock(argumentsMutex);
    return storedArguments();
}

bool LaunchOptions::contains(const std::vector<std::string>& arguments, std::string_view flag) {
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

std::optional<std::string> LaunchOptions::valueAfter(const std::vector<std::string>& arguments, std::string_view flag) {
    auto it = std::find(arguments.begin(), arguments.end(), flag);
    // A flag that is absent and a flag that is the last argument both give nullopt.
    if (it == arguments.end() || std::next(it) == arguments.end()) return std::nullopt;
    return *std::next(it);
}

bool LaunchOptions::isDemoMode() { return isDemoMode(arguments(), locations::environment("CORVANE_DEMO").has_value()); }

bool LaunchOptions::isDemoMode(const std::vector<std::string>& arguments, bool demoVariablePresent) {
    return demoVariablePresent || contains(arguments, "--demo");
}

int64_t LaunchOptions::demoGateSeconds() {
    return demoGateSeconds(locations::environment("CORVANE_DEMO_GATE_SECONDS"));
}

int64_t LaunchOptions::demoGateSeconds(const std::optional<std::string>& variable) {
    if (!variable || variable->empty()) return kDefaultDemoGateSeconds;
    std::string_view text = *variable;
    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a leading "+". "-15"
    // becomes "15" with negative set, and ends as -15.
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Refuses a lone sign, a second sign as in "+-5", spaces, and trailing text as in "90s".
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kDefaultDemoGateSeconds;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits too large for int64_t come back as an error and give the default.
    if (error != std::errc() || end != text.data() + text.size()) return kDefaultDemoGateSeconds;
    return negative ? -value : value;
}

int64_t LaunchOptions::finishedSessionSeconds() {
    return finishedSessionSeconds(locations::environment("CORVANE_FINISHED_SESSION_SECONDS"));
}

int64_t LaunchOptions::finishedSessionSeconds(const std::optional<std::string>& variable) {
    if (!variable || variable->empty()) return kDefaultFinishedSessionSeconds;
    const std::string_view text = *variable;
    // No sign is stripped here, so "+45" gives the default of 30 while "45" gives 45; "0" passes
    // this check and is refused below.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kDefaultFinishedSessionSeconds;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) return kDefaultFinishedSessionSeconds;
    return value;
}

bool isCorvane(const RunningApplication& application, int ownProcessID,
               const std::optional<std::string>& ownApplicationID) {
    if (application.processID == ownProcessID) return true;
    // Both ids have to be present: comparing the optionals directly would make two unknown ids
    // equal.
    return application.applicationID && ownApplicationID && *application.applicationID == *ownApplicationID;
}

bool isCorvane(const RunningApplication& application) {
    return isCorvane(application, static_cast<int>(::getpid()), std::string(kApplicationID));
}

}  // namespace corvane
