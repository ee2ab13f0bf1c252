// corvane-hook: run by the coding agents on every hook event, and by Claude Code as its status
// line. It hands the agent's hook JSON to the application and prints the agent's reply when one
// comes. Whatever happens it writes nothing but that reply (or the status line) to standard
// output, nothing to standard error, and exits 0, so a missing or failing application never
// disturbs the agent.

#include <fcntl.h>
#include <libintl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/CommandLine.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/UniqueFd.hpp"
#include "Foundation/Version.hpp"
#include "Socket/SocketPath.hpp"
#include "Socket/UnixSocketClient.hpp"
#include "StatusLine/StatusLineBridge.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#include "Wire/AgentHookRules.hpp"
#include "Wire/BridgeEnvelope.hpp"
#include "Wire/HookDirective.hpp"
#include "Wire/HookPayload.hpp"
#include "Wire/ProcessMatch.hpp"
#include "Wire/ProcessSnapshot.hpp"

namespace corvane {
namespace {

// How long the person's own status-line command may run.
constexpr double kStatusLineTimeout = 3;
// How long standard input may stay silent before what came counts as all of it.
constexpr int kInputIdleSeconds = 10;
// How many ancestors are searched for the agent's process.
constexpr int kAncestorHops = 8;

// Agents call the hook with "--source <agent> --event <name>", Claude Code's status line with
// "--statusline --chain-b64 <command>". Anything else is ignored: nothing may reach the agent.
CommandLine readCommandLine(int argc, char** argv) {
    return CommandLine(argc, argv, {{"--statusline"}, {"--source", "--event", "--chain-b64"}});
}

// The help in the person's language, from the catalogue beside the program. The hook links none of
// the localization library (it pulls in ICU), so the few calls of gettext it needs for the help are
// made here; the locale is set up only for the help, never on an agent's call.
std::string tr(const char* english) {
    static const bool ready = [] {
        const char* applied = std::setlocale(LC_ALL, "");
        if (!applied || std::string_view(applied) == "C" || std::string_view(applied) == "POSIX")
            std::setlocale(LC_ALL, "C.UTF-8");
        std::string folder;
        if (const char* overridden = std::getenv("CORVANE_LOCALE_DIR")) folder = overridden;
        std::error_code error;
        if (folder.empty()) {
            const auto own = std::filesystem::read_symlink("/proc/self/exe", error);
            if (!error) folder = (own.parent_path() / "../share/locale").string();
        }
        if (!folder.empty()) ::bindtextdomain("corvane", folder.c_str());
        ::bind_textdomain_codeset("corvane", "UTF-8");
        return true;
    }();
    (void)ready;
    return ::dgettext("corvane", english);
}

// The first unknown switch of a command line that is no agent's call, if there is one.
std::optional<std::string> refusedOption(int argc, char** argv) {
    try {
        const auto commandLine = readCommandLine(argc, argv);
        if (commandLine.unknownOptions().empty() || commandLine.has("--statusline") || commandLine.value("--source") ||
            commandLine.value("--event"))
            return std::nullopt;
        return commandLine.unknownOptions().front();
    } catch (...) {
        return std::nullopt;
    }
}

std::string helpText() {
    return tr("corvane-hook — what the coding agents' hooks run to reach Corvane") + "\n\n" +
           tr("The agents run it on every hook event with the event's JSON on standard input:") +
           "\n  corvane-hook --source claude-code|codex --event <name>\n" + tr("and Claude Code's status line as:") +
           "\n  corvane-hook --statusline [--chain-b64 <command>]\n" +
           tr("corvane-setup installs these lines into the agents' settings.") + "\n";
}

// Makes sure descriptors 0, 1 and 2 are open (on /dev/null when they were closed), so that no
// socket or pipe of ours is ever handed one of those numbers, and sends standard error to
// /dev/null: even a message from the runtime itself must not reach the agent. Returns whether
// standard input was open: a closed one cannot be read.
bool settleStandardStreams() {
    // Normally all three are open, so /dev/null opens above them: then that one descriptor is
    // all it takes.
    if (UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC)); null.get() > STDERR_FILENO) {
        ::dup2(null.get(), STDERR_FILENO);
        return true;
    }
    const bool inputOpen = ::fcntl(STDIN_FILENO, F_GETFD) >= 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fd == STDIN_FILENO ? inputOpen : ::fcntl(fd, F_GETFD) >= 0) continue;
        // open() takes the lowest free number, so this is normally `fd` itself, which stays open.
        UniqueFd opened(::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY));
        if (opened.get() == fd)
            (void)opened.release();
        else if (opened)
            ::dup2(opened.get(), fd);
    }
    if (UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC)); null) ::dup2(null.get(), STDERR_FILENO);
    return inputOpen;
}

// All of standard input; nullopt when a read fails. An agent that never closes the pipe would
// keep us reading until its own time-out (a day, as installed), so once nothing has come for
// kInputIdleSeconds what came so far counts as the whole input.
std::optional<std::string> readStandardInput() {
    std::string input;
    char buffer[65536];
    for (;;) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        int polled = ::poll(&ready, 1, kInputIdleSeconds * 1000);
        if (polled < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (polled == 0) return input;
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            input.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            return input;
        } else if (errno != EINTR && errno != EAGAIN) {
            return std::nullopt;
        }
    }
}

// Writes every byte; a failure (the agent stopped reading) is ignored.
void writeStandardOutput(std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

std::optional<std::string> currentFolder() {
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

struct Enrichment {
    std::optional<std::string> tty;
    std::optional<int32_t> agentPID;
};

// The tool's terminal and the agent's process id, from the tool's own ancestors in /proc only.
// The walk ends at the agent: the processes above it say nothing the wire carries.
Enrichment processEnrichment(const AgentHookRules* rules) {
    std::function<bool(std::string_view)> isAgent;
    if (rules) isAgent = rules->matchesProcess;
    // The shells between the agent and the tool (a hook run from a tool run from a shell) are
    // passed by their stat lines alone.
    auto lineage = ProcessSnapshot::commandLineage(static_cast<int32_t>(::getpid()), kAncestorHops, isAgent, "/proc",
                                                   &ProcessMatch::isShell);
    if (!lineage) return {};
    return Enrichment{lineage->tty, lineage->ancestorPID};
}

TerminalInfo detectTerminal(const std::optional<std::string>& tty) {
    TerminalInfo terminal;
    terminal.app = locations::environment("TERM_PROGRAM").value_or("terminal");
    terminal.tty = tty ? tty : locations::environment("TTY");
    terminal.sessionID = locations::environment("ITERM_SESSION_ID");
    if (!terminal.sessionID) terminal.sessionID = locations::environment("TMUX_PANE");
    return terminal;
}

void runStatusLine(const CommandLine& commandLine, bool inputOpen) {
    std::string input = inputOpen ? readStandardInput().value_or(std::string()) : std::string();
    auto cacheURL = UsageSnapshot::defaultCacheURL();
    auto namesURL = cacheURL.parent_path() / "session-names.json";
    writeStandardOutput(
        StatusLineBridge::process(input, cacheURL, namesURL, commandLine.value("--chain-b64"), kStatusLineTimeout));
}

void runHook(const CommandLine& commandLine, bool inputOpen) {
    std::string source = commandLine.value("--source").value_or("claude-code");
    std::optional<std::string> eventName = commandLine.value("--event");
    auto input = inputOpen ? readStandardInput() : std::nullopt;
    if (!input) return;

    const AgentHookRules* rules = AgentHookRules::forSource(source);
    HookPayload payload;
    payload.source = source;
    payload.eventName = eventName;
    payload.wantsDirective = rules && rules->isBlocking(eventName);
    payload.cwd = locations::environment("PWD");
    if (!payload.cwd) payload.cwd = currentFolder();
    auto enrichment = processEnrichment(rules);
    payload.terminal = detectTerminal(enrichment.tty);
    payload.agentPID = enrichment.agentPID;
    payload.payload = *input;
    payload.receivedAt = Date::now();

    const bool wantsDirective = payload.wantsDirective;
    std::optional<HookDirective> directive;
    // The application not running is the common failure: it comes back as a value, not a throw.
    // The call is put together before connecting, so that the application finds the whole call
    // waiting when it accepts and answers it at once, without watching the connection.
    int unreachable = 0;
    UnixSocketClientOptions options;
    options.unreachable = &unreachable;
    try {
        directive = UnixSocketClient::send(SocketPath::defaultPath(),
                                           {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(std::move(payload))},
                                           wantsDirective, HookDirective::blockingWait, options);
    } catch (...) {
        return;  // the agent goes on with its own flow
    }
    if (!directive || !rules) return;
    if (auto reply = rules->directiveOutput(*directive, eventName, *input)) writeStandardOutput(*reply);
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    // A reader that went away must not end us with a signal; children get the default back.
    ::signal(SIGPIPE, SIG_IGN);
    // A person trying the tool in a terminal; agents never pass these alone.
    if (argc == 2) {
        const std::string_view only = argv[1];
        if (only == "--version") {
            std::fputs((std::string("corvane-hook ") + corvane::kVersion + "\n").c_str(), stdout);
            return 0;
        }
        if (only == "--help" || only == "-h") {
            std::fputs(corvane::helpText().c_str(), stdout);
            return 0;
        }
    }
    // An agent's call always names its source and event, or the status line; without them the
    // tool was run by a person, whose mistyped switch is told rather than passed over in silence.
    // Switches beside an agent's own are let through: a newer agent may add some.
    if (const auto refused = corvane::refusedOption(argc, argv)) {
        const std::string line = corvane::tr("corvane-hook: unknown option '%@'");
        const auto at = line.find("%@");
        std::fputs((at == std::string::npos ? line : line.substr(0, at) + *refused + line.substr(at + 2)).c_str(),
                   stderr);
        std::fputs(("\n" + corvane::tr("Run corvane-hook --help to see how it is run.") + "\n").c_str(), stderr);
        return 2;
    }
    try {
        const bool inputOpen = corvane::settleStandardStreams();
        const auto commandLine = corvane::readCommandLine(argc, argv);
        if (commandLine.has("--statusline"))
            corvane::runStatusLine(commandLine, inputOpen);
        else
            corvane::runHook(commandLine, inputOpen);
    } catch (...) {
        // Nothing may reach the agent but its reply.
    }
    return 0;
}
