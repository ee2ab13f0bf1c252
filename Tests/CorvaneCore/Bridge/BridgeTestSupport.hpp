#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Bridge/BridgeServer.hpp"
#include "Support/ManualClock.hpp"
#include "Support/SocketTestSupport.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// Claude Code's hook JSON for one event.
std::string claudeJSON(const std::string& sessionID, const std::string& event, const nlohmann::json& extra = {});
// A "PreToolUse" of Bash with a command; the request id ends in `toolUseID`.
std::string bashRequest(const std::string& sessionID, const std::string& toolUseID, const std::string& command);

HookPayload hookPayload(const std::string& json, bool wantsDirective, std::optional<std::string> cwd,
                        Date receivedAt = Date::now());

// One hook call as corvane-hook makes it, on a thread of its own.
class Hook {
public:
    Hook(const std::string& path, HookPayload payload, double timeout = 10);
    // The directive, or nullopt when the call ended without one; fails the test after `seconds`.
    std::optional<HookDirective> result(double seconds = 5);
    bool stillWaiting(double seconds = 0.05);

private:
    std::future<std::optional<HookDirective>> future_;
};

// Everything the server publishes, in order, read as it comes.
class EventLog {
public:
    explicit EventLog(AsyncStream<AgentEvent> stream) : stream_(std::move(stream)) {}
    // The first event not taken yet for which `matches` holds, taking it; events that do not
    // match stay for later calls. nullopt after `seconds`.
    std::optional<AgentEvent> waitFor(const std::function<bool(const AgentEvent&)>& matches, double seconds = 5);
    // Every event not taken yet, and whatever arrives within `seconds`, taking them all.
    std::vector<AgentEvent> drain(double seconds = 0.1);
    const std::vector<AgentEvent>& all() const { return all_; }

private:
    AsyncStream<AgentEvent> stream_;
    std::vector<AgentEvent> all_;
    std::vector<bool> taken_;
};

bool isPermissionRequested(const AgentEvent& event);
// permissionResolved of `requestID` with `decision`.
std::function<bool(const AgentEvent&)> resolved(const std::string& requestID, PermissionDecision decision);
std::string requestIDOf(const AgentEvent& event);

// A temporary home, a short socket folder, a personal policy file, a project folder, and the
// manual clock the servers run on.
class BridgeServerTest : public IsolatedTest {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    SocketFolder sockets;
    std::string socketPath = sockets.path("bridge.sock");
    std::filesystem::path policyFile = home.root() / ".corvane/policy.yaml";
    std::string project = (home.root() / "project").string();
    std::vector<GateRecord> records;
    std::mutex recordsLock;

    BridgeServerTest();
    void writePolicy(const std::string& text);
    // A started server on the shared registry and the manual clock.
    std::unique_ptr<BridgeServer> startServer(double holdLimit = BridgeServer::longestHold,
                                              BridgeServerOptions options = {});
    // The records handed to the handler so far, after the server has finished what it was doing.
    std::vector<GateRecord> recordsSoFar(BridgeServer& server);
};

}  // namespace corvane::test
