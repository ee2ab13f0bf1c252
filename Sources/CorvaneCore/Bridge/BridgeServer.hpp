#pragma once

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/AsyncStream.hpp"
#include "Foundation/Clock.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Policy/GateLog.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Sessions/AgentEvent.hpp"
#include "Sessions/PermissionRequest.hpp"
#include "Socket/UnixSocketServer.hpp"

namespace corvane {

struct BridgeServerOptions {
    UnixSocketServerOptions socket;
};

// The application's end of the hook bridge. It owns the socket server, turns each hook call into
// agent events through the integration of the agent that sent it, and publishes them on one
// unbounded stream. A hook call that blocks on a permission request is a gate: the approval
// policy settles it at once (allow, deny), or the server holds it, with the hook's connection
// open, until the person answers, a clock runs out, the session ends or the hook goes away.
//
// An actor: every operation runs on the server's own serial executor, one at a time. Gate clocks
// are deadlines on that executor, never a thread per gate; they, and the dates the server stamps
// on what it publishes, read the clock it was given. A hook call that needs no gate of the
// executor's (one the policy settles, or one that is no gate and ends no session) is finished on
// the socket's thread that read it, while nothing handed to the executor before it still waits:
// its events are published, in the order the calls were read, before its answer is written.
class BridgeServer final {
public:
    // The application's hold limit: a minute less than the hook tool's longest wait
    // (HookDirective::blockingWait), so an unanswered gate is handed back before the hook gives up.
    static constexpr double longestHold = 86340;

    using Options = BridgeServerOptions;

    // For "always allow": the rule the person's answer adds. It is written to the policy file of
    // the gate's own project (the root the request was planned with) before the session's other
    // gates are settled, never to the person's global file.
    struct ResolveOptions {
        std::optional<std::string> alwaysAllowRule;
    };
    struct ResolveResult {
        bool held = false;                                           // the gate was held and is now answered
        std::optional<std::string> projectRoot;                      // the gate's project root
        PermissionDecision applied = PermissionDecision::allowOnce;  // what was carried out
        bool operator==(const ResolveResult&) const = default;
    };

    using AutoDecisionHandler = std::function<void(const GateRecord&)>;

    BridgeServer(AgentRegistry registry, std::string path, PolicyEngine policy, double holdLimit, Options options = {},
                 std::shared_ptr<Clock> clock = Clock::steady());
    ~BridgeServer();  // stops the server when it still runs
    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    // The one output: every agent event, in order. A copy shares the stream; it ends after stop().
    AsyncStream<AgentEvent> events() const;
    const std::string& path() const;
    double holdLimit() const;

    // Starts reading and listening. Throws FileError (the socket's folder) or SocketError; the
    // server then publishes nothing. Blocks only while the socket is set up.
    void start();
    // Hands every held gate back (each published as deferred), stops the socket server and ends
    // the event stream. Blocks until done; safe to call twice and from the server's own handler.
    void stop();

    // Takes the held gate out and answers it with the person's decision: allow once and always
    // allow → allow; deny → deny "Denied from Corvane"; deferred → defer. After always allow the
    // policy settles the session's other waiting gates. Publishes nothing. False when no such gate
    // was held (nothing is written then).
    std::future<bool> resolve(std::string sessionID, std::string requestID, PermissionDecision decision);
    // The same with the always-allow rule to add; `done` runs on the server's executor.
    void resolve(std::string sessionID, std::string requestID, PermissionDecision decision, ResolveOptions options,
                 std::function<void(ResolveResult)> done);

    // Answers the agent's questions: HookDirective::answered(answers, choice). False as resolve.
    std::future<bool> answer(std::string sessionID, std::string requestID, std::string choice,
                             std::map<std::string, std::string> answers);
    void answer(std::string sessionID, std::string requestID, std::string choice,
                std::map<std::string, std::string> answers, std::function<void(bool)> done);

    // Hand back every gate of the session (each published as deferred).
    std::future<void> sessionEnded(std::string sessionID);
    void sessionEnded(std::string sessionID, std::function<void()> done);
    std::future<void> releaseSession(std::string sessionID);
    void releaseSession(std::string sessionID, std::function<void()> done);
    // The gates are reported under the superseded session's identifier; the successor changes nothing.
    std::future<void> sessionSuperseded(std::string sessionID, std::string successorID);
    void sessionSuperseded(std::string sessionID, std::string successorID, std::function<void()> done);

    // Told of every decision the policy makes without the person, after the decision's event is
    // published; called on the server's executor or a socket thread, so it must be short and safe
    // from any thread. Replaces the previous handler; may be set before start().
    void setAutoDecisionHandler(AutoDecisionHandler handler);

    // How many gates are held now, over all sessions.
    std::future<size_t> heldGateCount() const;
    // The request ids held for one session, front first.
    std::future<std::vector<std::string>> heldRequestIDs(std::string sessionID) const;
    // How many sessions the server keeps numbering state for; a session leaves when it ends or
    // is handed back, so the count follows the live sessions, not every session ever seen.
    std::future<size_t> numberedSessionCount() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace corvane
