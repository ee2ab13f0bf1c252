#include "Support/Peers/PeerAgents.hpp"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "Support/TestEnvironment.hpp"

namespace corvane::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<std::string> PeerAgents::install() {
    std::vector<std::string> arguments{CORVANE_PEERS_FOLDER};
    std::string packages = CORVANE_PEERS_PACKAGES;
    for (std::size_t at = 0; at < packages.size();) {
        const std::size_t end = std::min(packages.find(' ', at), packages.size());
        arguments.push_back(packages.substr(at, end - at));
        at = end + 1;
    }
    // A first install fetches about 250 MB; later runs only check.
    const ChildRun run = ChildProcess::run(
        "/bin/bash",
        [&] {
            std::vector<std::string> all{CORVANE_PEERS_INSTALLER};
            all.insert(all.end(), arguments.begin(), arguments.end());
            return all;
        }(),
        {}, 15min);
    if (run.exitStatus == 0) return std::nullopt;
    return "the agents " + pinned() + " could not be installed: " + run.err + run.out;
}

fs::path PeerAgents::claude() { return fs::path(CORVANE_PEERS_FOLDER) / "node_modules/.bin/claude"; }
fs::path PeerAgents::codex() { return fs::path(CORVANE_PEERS_FOLDER) / "node_modules/.bin/codex"; }
std::string PeerAgents::pinned() { return CORVANE_PEERS_PACKAGES; }

EnvironmentChanges PeerAgents::claudeEnvironment(const fs::path& home, const std::string& baseUrl) {
    return {
        {"HOME", home.string()},
        {"ANTHROPIC_BASE_URL", baseUrl},
        {"ANTHROPIC_API_KEY", "sk-ant-loopback-mock"},
        {"ANTHROPIC_AUTH_TOKEN", std::nullopt},
        {"CLAUDE_CONFIG_DIR", std::nullopt},
        {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"},
        {"DISABLE_TELEMETRY", "1"},
        {"DISABLE_ERROR_REPORTING", "1"},
        {"DISABLE_AUTOUPDATER", "1"},
        {"CLAUDE_CODE_DISABLE_FEEDBACK_SURVEY", "1"},
        {"TERM", "xterm-256color"},
        {"TMUX", std::nullopt},
    };
}

void PeerAgents::settleClaudeFirstRun(const fs::path& home, const fs::path& project) {
    const nlohmann::json settled = {
        {"hasCompletedOnboarding", true},
        {"projects", {{project.string(), {{"hasTrustDialogAccepted", true}}}}},
        {"customApiKeyResponses", {{"approved", {"sk-ant-loopback-mock"}}, {"rejected", nlohmann::json::array()}}},
    };
    writeFile(home / ".claude.json", settled.dump(2));
}

void PeerAgents::writeCodexConfig(const fs::path& home, const std::string& baseUrl) {
    fs::create_directories(home / ".codex");
    writeFile(home / ".codex/config.toml",
              "model_provider = \"loopback\"\n"
              "model = \"gpt-loopback\"\n"
              "approval_policy = \"never\"\n"
              "sandbox_mode = \"danger-full-access\"\n"
              "check_for_update_on_startup = false\n"
              "\n"
              "[analytics]\n"
              "enabled = false\n"
              "\n"
              // No background server installed into the home and no updates for it: on a first start
              // these cost Codex twenty seconds of waiting for the network.
              "[features]\n"
              "daemon_auto_start = false\n"
              "daemon_updates = false\n"
              "\n"
              "[model_providers.loopback]\n"
              "name = \"Loopback mock\"\n"
              "base_url = \"" +
                  baseUrl +
                  "/v1\"\n"
                  "env_key = \"CODEX_LOOPBACK_KEY\"\n"
                  "wire_api = \"responses\"\n");
}

EnvironmentChanges PeerAgents::codexEnvironment(const fs::path& home) {
    return {
        {"HOME", home.string()},          {"CODEX_HOME", std::nullopt}, {"CODEX_LOOPBACK_KEY", "loopback"},
        {"OPENAI_API_KEY", std::nullopt}, {"TERM", "xterm-256color"},   {"TMUX", std::nullopt},
    };
}

std::optional<std::string> enterPrivateNetwork() {
    if (::unshare(CLONE_NEWNET) != 0)
        return std::string("unshare(CLONE_NEWNET) failed (run as root): ") + std::strerror(errno);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("no socket in the new network namespace: ") + std::strerror(errno);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags |= IFF_UP | IFF_RUNNING;
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    const int error = errno;
    ::close(fd);
    if (!up) return std::string("loopback did not come up: ") + std::strerror(error);
    return std::nullopt;
}

std::vector<Connection> connections(const fs::path& straceLog) {
    // 12 connect(3, {sa_family=AF_INET, sin_port=htons(80), sin_addr=inet_addr("1.2.3.4")}, 16) = 0
    // (AF_INET6: inet_pton(AF_INET6, "::1", …)). A call another thread interrupted ends in
    // "<unfinished ...>" and its result follows on the same process's "<... connect resumed>" line.
    const auto between = [](const std::string& line, std::string_view open, char close) -> std::string {
        const std::size_t at = line.find(open);
        if (at == std::string::npos) return {};
        const std::size_t from = at + open.size();
        const std::size_t to = line.find(close, from);
        return to == std::string::npos ? std::string() : line.substr(from, to - from);
    };
    // Reached: connected, or on its way (a non-blocking connect); refused and unreachable are not.
    const auto reached = [](const std::string& line) {
        const std::size_t equals = line.rfind(") = ");
        return equals != std::string::npos &&
               (line.compare(equals, 5, ") = 0") == 0 || line.find("EINPROGRESS", equals) != std::string::npos);
    };
    std::vector<Connection> found;
    std::map<std::string, std::size_t> pending;  // process → its unfinished call in `found`
    std::ifstream log(straceLog);
    for (std::string line; std::getline(log, line);) {
        const std::string process = line.substr(0, line.find(' '));
        if (line.find("<... connect resumed>") != std::string::npos) {
            if (auto call = pending.find(process); call != pending.end()) {
                found[call->second].reached = reached(line);
                pending.erase(call);
            }
            continue;
        }
        if (line.find(" connect(") == std::string::npos) continue;
        std::string address;
        if (line.find("sa_family=AF_INET,") != std::string::npos)
            address = between(line, "inet_addr(\"", '"') + ":" + between(line, "sin_port=htons(", ')');
        else if (line.find("sa_family=AF_INET6,") != std::string::npos)
            address =
                "[" + between(line, "inet_pton(AF_INET6, \"", '"') + "]:" + between(line, "sin6_port=htons(", ')');
        if (address.empty()) continue;
        // An unfinished call counts as reached until its result says otherwise.
        const bool unfinished = line.find("<unfinished ...>") != std::string::npos;
        found.push_back({address, unfinished || reached(line)});
        if (unfinished) pending[process] = found.size() - 1;
    }
    return found;
}

bool isLoopback(const std::string& address) { return address.rfind("127.", 0) == 0 || address.rfind("[::1]:", 0) == 0; }

}  // namespace corvane::test
