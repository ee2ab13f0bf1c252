/*
 * Answers what the command line and a few environment variables ask of the program. The arguments
 * are stored once behind a mutex and handed out as copies. Each setting has a form that reads the
 * environment and a second that works only on the values passed in, so the rules can be run
 * without touching the process. LaunchCommand::read() walks the arguments with two tables of known
 * switches, which tell it how many arguments to step over, and picks one action. The remaining
 * functions build the printed texts and compare running applications.
 */
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <mutex>

#include "Foundation/Locations.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
std::mutex argumentsMutex;
// Built on first use, so it exists whenever it is asked for. Callers hold argumentsMutex while
// they use the reference.
std::vector<std::string>& storedArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}
}  // namespace

void LaunchOptions::setArguments(std::vector<std::string> arguments) {
    std::lock_guard lock(argumentsMutex);
    storedArguments() = std::move(arguments);
}

std::vector<std::string> LaunchOptions::arguments() {
    std::lock_guard lock(argumentsMutex);
    // The copy is made before the lock is released, so the caller can read its result without
    // locking.
    return storedArguments();
}

bool LaunchOptions::contains(const std::vector<std::string>& arguments, std::string_view flag) {
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

std::optional<std::string> LaunchOptions::valueAfter(const std::vector<std::string>& arguments, std::string_view flag) {
    auto it = std::find(arguments.begin(), arguments.end(), flag);
    // A flag that comes last has no value; this is reported just like a missing flag.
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
    // Unset and empty both mean the default. The check also has to come before text.front(), which
    // needs at least one character.
    if (!variable || variable->empty()) return kDefaultDemoGateSeconds;
    std::string_view text = *variable;
    bool negative = false;
    // The sign is taken off by hand because std::from_chars accepts "-" but not "+". One sign is
    // allowed: "+15" gives 15, "-5" gives -5, and "+-5" fails the digit check and gives 90.
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kDefaultDemoGateSeconds;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // After the digit check the remaining failure is a number too large for int64_t, which gives
    // the default instead of a clipped value.
    if (error != std::errc() || end != text.data() + text.size()) return kDefaultDemoGateSeconds;
    // The digits were read as a positive number, so negating cannot overflow: the lowest result is
    // -9223372036854775807.
    return negative ? -value : value;
}

int64_t LaunchOptions::finishedSessionSeconds() {
    return finishedSessionSeconds(locations::environment("CORVANE_FINISHED_SESSION_SECONDS"));
}

int64_t LaunchOptions::finishedSessionSeconds(const std::optional<std::string>& variable) {
    if (!variable || variable->empty()) return kDefaultFinishedSessionSeconds;
    const std::string_view text = *variable;
    // Unlike the gate's number, this one takes no sign: "+45" gives the default 30, as do "1.5"
    // and " 45".
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kDefaultFinishedSessionSeconds;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Zero passes the digit check and is turned down here, so the result is always at least 1.
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) return kDefaultFinishedSessionSeconds;
    return value;
}

namespace {

// How a switch takes a value.
enum class Takes { nothing, value, optionalValue };

// The name is stored with its dashes in kSwitches and without them in kToolkitOptions;
// switchTakes() compares accordingly.
struct Switch {
    std::string_view name;
    Takes takes;
};

// The program's own switches.
constexpr Switch kSwitches[] = {
    {"--help", Takes::nothing},
    {"-h", Takes::nothing},
    {"--version", Takes::nothing},
    {"--settings", Takes::nothing},
    {"--demo", Takes::nothing},
    {"--try-these", Takes::nothing},
    {"--onboarding", Takes::nothing},
    {"--whats-new", Takes::nothing},
    {"--whats-new-sample", Takes::nothing},
    {"--usage-question", Takes::nothing},
    {"--crash-question", Takes::nothing},
    {"--whats-new-html", Takes::optionalValue},
    {"--lang", Takes::value},
    {"--state-gallery", Takes::optionalValue},
    {"--frame-loop", Takes::optionalValue},
    {"--outage", Takes::optionalValue},
    {"--no-apple-intelligence", Takes::nothing},
    {"--no-local-model", Takes::nothing},
    {"--notes-from-recording", Takes::value},
    {"--speed", Takes::value},
    {"--started", Takes::value},
};

// The toolkit's standard options, which it takes out of the command line itself, written with
// one dash or two.
constexpr Switch kToolkitOptions[] = {
    {"platform", Takes::value},
    {"platformpluginpath", Takes::value},
    {"platformtheme", Takes::value},
    {"plugin", Takes::value},
    {"qwindowgeometry", Takes::value},
    {"qwindowicon", Takes::value},
    {"qwindowtitle", Takes::value},
    {"display", Takes::value},
    {"geometry", Takes::value},
    {"style", Takes::value},
    {"stylesheet", Takes::value},
    {"session", Takes::value},
    {"name", Takes::value},
    {"title", Takes::value},
    {"reverse", Takes::nothing},
    {"widgetcount", Takes::nothing},
    {"nograb", Takes::nothing},
    {"dograb", Takes::nothing},
    {"sync", Takes::nothing},
};

// Tells how a known switch takes its value, or nothing for an unknown one. The program's own
// switches must match exactly, so "-demo" is unknown, while "-style" and "--style" both find the
// toolkit's "style".
std::optional<Takes> switchTakes(std::string_view argument) {
    for (const auto& known : kSwitches)
        if (known.name == argument) return known.takes;
    std::string_view bare = argument;
    // Two dashes are tested first, since "--style" also starts with "-" and would otherwise be
    // left as "-style". At most two are removed, so "---style" stays unknown.
    if (bare.starts_with("--"))
        bare.remove_prefix(2);
    else if (bare.starts_with("-"))
        bare.remove_prefix(1);
    else
        return std::nullopt;
    for (const auto& known : kToolkitOptions)
        if (known.name == bare) return known.takes;
    return std::nullopt;
}

}  // namespace

// Collects what it finds during the whole walk and decides only at the end, so the order of the
// arguments does not affect which action wins. For "--bogus --version" the result is version,
// although the unknown option came first.
LaunchCommand LaunchCommand::read(const std::vector<std::string>& arguments) {
    bool help = false;
    bool version = false;
    std::optional<std::string> unknown;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and anything not shaped like an option (a link, a path) are no options.
        if (argument.size() < 2 || argument.front() != '-') continue;
        const auto takes = switchTakes(argument);
        if (!takes) {
            // Only the first unknown option is kept for the message. The walk goes on, because a
            // later "--help" or "--version" still outranks it.
            if (!unknown) unknown = argument;
            continue;
        }
        if (argument == "--help" || argument == "-h") help = true;
        if (argument == "--version") version = true;
        const bool hasNext = i + 1 < arguments.size();
        // Stepping over the value keeps it from being read as a switch: in "--lang --help" the
        // second argument is the value and no help is asked for. A switch at the very end has
        // nothing to step over and is not reported here.
        if (*takes == Takes::value && hasNext) ++i;
        // In "--outage --demo" the second argument is left for the next round and read as a switch
        // of its own; in "--outage 5" the 5 is skipped.
        if (*takes == Takes::optionalValue && hasNext && !arguments[i + 1].starts_with('-')) ++i;
    }
    if (help) return {Action::help, {}};
    if (version) return {Action::version, {}};
    if (unknown) return {Action::unknownOption, *unknown};
    return {};
}

// The person's switches. The developers' own (the state gallery, the frame loop, the outage drill,
// the sample what's-new card, the local model pretended off) work as ever but are not offered here.
std::string LaunchCommand::usage() {
    const std::pair<const char*, std::string> lines[] = {
        {"--help", l10n::tr("show this help and end")},
        {"--version", l10n::tr("show the version and end")},
        {"--settings", l10n::tr("open the settings window at launch")},
        {"--demo", l10n::tr("run with demo sessions, apart from the real agents")},
        {"--try-these", l10n::tr("start the first-steps list afresh")},
        {"--onboarding", l10n::tr("show first-run setup at launch")},
        {"--whats-new", l10n::tr("show what's new in this version at launch")},
        {"--whats-new-html [VERSION] [--lang CODE]", l10n::tr("print a version's notes as HTML and end")},
        {"--usage-question", l10n::tr("ask about usage counts at launch")},
        {"--crash-question", l10n::tr("ask about crash reports at launch")},
        {"--notes-from-recording FILE", l10n::tr("read a recording into a new call and end, without windows")},
        {"--speed N",
         l10n::tr("with a recording: read it at most N times faster than real time (as fast as it is heard)")},
        {"--started DATE", l10n::tr("with a recording: the call's start, as 2025-03-14T09:30:00Z")},
    };
    std::string text = l10n::tr("Usage: Corvane [OPTION]\u2026 [corvane:LINK]\u2026") + "\n\n";
    text += l10n::tr("Options:") + "\n";
    for (const auto& [name, what] : lines) {
        std::string line = "  " + std::string(name);
        // Pads the descriptions to column 44: "  --demo" is 8 characters and gets 36 spaces. A
        // label of 44 or more still gets one space, so it never runs into its description.
        line += std::string(line.size() < 44 ? 44 - line.size() : 1, ' ');
        text += line + what + "\n";
    }
    return text;
}

std::string LaunchCommand::versionLine(std::string_view label) { return "Corvane " + std::string(label) + "\n"; }

std::string LaunchCommand::unknownLine(std::string_view option) {
    return l10n::tr("Corvane: unknown option '%@'", {std::string(option)}) + "\n";
}

bool isCorvane(const RunningApplication& application, int ownProcessID,
               const std::optional<std::string>& ownApplicationID) {
    if (application.processID == ownProcessID) return true;
    // Both ids must be known; two missing ids do not count as equal.
    return application.applicationID && ownApplicationID && *application.applicationID == *ownApplicationID;
}

bool isCorvane(const RunningApplication& application) {
    // Compares against the fixed kApplicationID, so another process with that id counts as Corvane
    // too.
    return isCorvane(application, static_cast<int>(::getpid()), std::string(kApplicationID));
}

}  // namespace corvane
