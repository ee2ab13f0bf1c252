/*
 * Drives a program in a detached tmux session by running one short tmux command per action.
 * start() must come first: it stores the socket and environment that tmux() puts into each later
 * command, so they all reach the same server. Keys go in through send(), and the two waits poll
 * screen() until the text appears or time runs out. The destructor ends the server through stop().
 */
#include "Support/Peers/TmuxTerminal.hpp"

#include "Support/Wait.hpp"

namespace corvane::test {

using namespace std::chrono_literals;

TmuxTerminal::~TmuxTerminal() { stop(); }

ChildRun TmuxTerminal::tmux(std::vector<std::string> arguments) {
    // These options belong to tmux itself, so they go in front of the subcommand. The socket keeps
    // the session apart from a default server, and /dev/null as configuration keeps a user's own
    // settings out.
    arguments.insert(arguments.begin(), {"-S", socket_.string(), "-f", "/dev/null"});
    return ChildProcess::run("tmux", arguments, {.environment = environment_, .emptyEnvironment = true}, 20s);
}

bool TmuxTerminal::start(const std::filesystem::path& socket, const std::filesystem::path& folder,
                         const EnvironmentChanges& environment, const std::vector<std::string>& command) {
    socket_ = socket;
    environment_ = environment;
    std::vector<std::string> arguments{"new-session", "-d", "-x",    "120", "-y",
                                       "40",          "-s", "agent", "-c",  folder.string()};
    for (const auto& [name, value] : environment)
        if (value) arguments.insert(arguments.end(), {"-e", name + "=" + *value});
    arguments.insert(arguments.end(), command.begin(), command.end());
    const ChildRun run = tmux(arguments);
    if (run.exitStatus != 0) {
        why_ = "tmux did not start the session: " + run.err;
        return false;
    }
    started_ = true;
    // The pane stays after its program ends, so the last screen can still be read.
    tmux({"set-option", "-t", "agent", "remain-on-exit", "on"});
    return true;
}

void TmuxTerminal::send(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments{"send-keys", "-t", "agent"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
}

std::string TmuxTerminal::screen() { return tmux({"capture-pane", "-p", "-t", "agent"}).out; }

bool TmuxTerminal::waitForText(const std::string& text, std::chrono::milliseconds timeout, std::string* seen) {
    std::string last;
    const bool shown = waitUntil(
        [&] {
            last = screen();
            return last.find(text) != std::string::npos;
        },
        timeout);
    // Filled on a timeout too, so a failing test can show what stood there instead.
    if (seen) *seen = last;
    return shown;
}

bool TmuxTerminal::answer(const std::vector<std::string>& keys, const std::string& asking, const std::string& wanted,
                          std::chrono::milliseconds timeout, std::string* seen) {
    using namespace std::chrono_literals;
    std::string last;
    auto sent = std::chrono::steady_clock::now();
    send(keys);
    const bool shown = waitUntil(
        [&] {
            last = screen();
            // Looked for first, so a screen holding both texts ends the wait without another key
            // press. Each resend restarts the five seconds.
            if (last.find(wanted) != std::string::npos) return true;
            if (last.find(asking) != std::string::npos && std::chrono::steady_clock::now() - sent > 5s) {
                sent = std::chrono::steady_clock::now();
                send(keys);
            }
            return false;
        },
        timeout);
    if (seen) *seen = last;
    return shown;
}

void TmuxTerminal::stop() {
    // A second call, such as the destructor's after an explicit stop, does nothing.
    if (!started_) return;
    tmux({"kill-server"});
    started_ = false;
}

}  // namespace corvane::test
