#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"

namespace corvane::test {

// The agents as they ship, at the versions the build pins, installed from the npm registry into
// the build's "peers" folder on first use and kept there.
struct PeerAgents {
    // Installs them unless they are already there; the reason when that fails.
    static std::optional<std::string> install();
    static std::filesystem::path claude();
    static std::filesystem::path codex();
    // "name@version" of each, separated by blanks.
    static std::string pinned();

    // The environment Claude Code runs in: the home, its API at `baseUrl`, a key it accepts, and
    // telemetry, error reports and update checks switched off.
    static EnvironmentChanges claudeEnvironment(const std::filesystem::path& home, const std::string& baseUrl);
    // Makes Claude Code's first-run screens (theme, folder trust, the API key) already answered
    // for `project`, as after a person's first start.
    static void settleClaudeFirstRun(const std::filesystem::path& home, const std::filesystem::path& project);
    // Writes Codex's config.toml: a model provider at `baseUrl`, no sandbox helper (the network
    // namespace already holds everything in), no approvals, analytics, update checks and the
    // background server off.
    static void writeCodexConfig(const std::filesystem::path& home, const std::string& baseUrl);
    static EnvironmentChanges codexEnvironment(const std::filesystem::path& home);
};

// Moves this process into a network namespace of its own in which only loopback is up, so that
// nothing it starts can reach another machine. The reason when that fails (it needs root or a
// user namespace).
std::optional<std::string> enterPrivateNetwork();

// Every inet connect() a strace log (strace -f -e trace=connect) shows: the address ("a.b.c.d:port",
// "[v6]:port") and whether the call got through (connected or under way), as opposed to failing
// (unreachable, refused).
struct Connection {
    std::string address;
    bool reached = false;
};
std::vector<Connection> connections(const std::filesystem::path& straceLog);
bool isLoopback(const std::string& address);

}  // namespace corvane::test
