// Everything that ends a held gate: the person's decision or answers, the clocks, the policy
// settling after "always allow", the hand-back of a session's gates, of a closed connection's
// gates, and the stop of the whole server. All of it runs on the server's executor.

#include <algorithm>

#include "Bridge/BridgeServerImpl.hpp"
#include "Foundation/Log.hpp"
#include "Wire/HookDirective.hpp"

namespace corvane {

void BridgeServer::Impl::startClock(const std::string& sessionID, const std::string& requestID) {
    auto queue = gates.find(sessionID);
    if (queue == gates.end()) return;
    auto gate = std::find_if(queue->second.begin(), queue->second.end(),
                             [&](const Gate& g) { return g.request.id == requestID; });
    if (gate == queue->second.end()) return;
    if (gate->timeout) executor.cancel(*gate->timeout);

    // The hold limit counts from arrival, always; the ask time-out only at the front of the
    // queue, from the moment the gate got there. A time-out of 0 means the hold limit alone.
    auto now = clock->now();
    auto deadline = gate->arrivedOnClock + Clock::duration(holdLimit);
    if (gate == queue->second.begin() && gate->askTimeout > 0)
        deadline = std::min(deadline, now + Clock::duration(gate->askTimeout));
    deadline = std::max(deadline, now);

    uint64_t token = nextClockToken++;
    gate->clockToken = token;
    gate->timeout = executor.postAt(deadline, [this, sessionID, token] { clockRanOut(sessionID, token); });
}

void BridgeServer::Impl::clockRanOut(const std::string& sessionID, uint64_t token) {
    if (stopped) return;
    // A clock that was moved or whose gate has gone finds nothing with its token.
    auto gate = takeOut(sessionID, [&](const Gate& g) { return g.timeout && g.clockToken == token; });
    if (gate) deferGate(std::move(*gate), sessionID);
}

std::optional<BridgeServer::Impl::Gate> BridgeServer::Impl::release(const std::string& sessionID,
                                                                    const std::string& requestID) {
    return takeOut(sessionID, [&](const Gate& g) { return g.request.id == requestID; });
}

std::optional<BridgeServer::Impl::Gate> BridgeServer::Impl::takeOut(const std::string& sessionID,
                                                                    const std::function<bool(const Gate&)>& matches) {
    auto queue = gates.find(sessionID);
    if (queue == gates.end()) return std::nullopt;
    auto found = std::find_if(queue->second.begin(), queue->second.end(), matches);
    if (found == queue->second.end()) return std::nullopt;

    bool wasFront = found == queue->second.begin();
    Gate gate = std::move(*found);
    queue->second.erase(found);
    if (gate.timeout) executor.cancel(*gate.timeout);
    gate.timeout.reset();

    if (queue->second.empty())
        gates.erase(queue);
    else if (wasFront)
        startClock(sessionID, queue->second.front().request.id);  // the new front's ask clock starts now
    return gate;
}

void BridgeServer::Impl::deferGate(Gate gate, const std::string& sessionID) {
    if (gate.timeout) executor.cancel(*gate.timeout);
    reply(gate.connection, BridgeEnvelope::directive(HookDirective::from(PermissionDecision::deferred)));
    emitResolved(sessionID, gate.agent, gate.request.id, PermissionDecision::deferred);
}

BridgeServer::ResolveResult BridgeServer::Impl::resolve(const std::string& sessionID, const std::string& requestID,
                                                        PermissionDecision decision, const ResolveOptions& options) {
    auto gate = release(sessionID, requestID);
    if (!gate) return {};

    ResolveResult result{true, gate->projectRoot, decision};
    if (decision == PermissionDecision::alwaysAllow && options.alwaysAllowRule) {
        // The rule belongs to the gate's own project; without a valid root it is not written
        // anywhere (never to the global file, which would allow it everywhere): allow once.
        try {
            if (!gate->projectRoot) throw InvalidProjectRoot("");
            policy.store().add(*options.alwaysAllowRule, PolicyRuleKind::allow, gate->projectRoot);
        } catch (const std::exception&) {
            Log::policy().error("failed to persist policy rule '" + std::string(kPrivate) + "' — " +
                                std::string(kPrivate));
            result.applied = PermissionDecision::allowOnce;
        }
    }

    reply(gate->connection, BridgeEnvelope::directive(HookDirective::from(result.applied)));
    if (result.applied == PermissionDecision::alwaysAllow) settleByPolicy(sessionID);
    // Nothing is published: the agent model has recorded the decision before it called.
    return result;
}

bool BridgeServer::Impl::answer(const std::string& sessionID, const std::string& requestID, const std::string& choice,
                                const std::map<std::string, std::string>& answers) {
    auto gate = release(sessionID, requestID);
    if (!gate) return false;
    reply(gate->connection, BridgeEnvelope::directive(HookDirective::answered(answers, choice)));
    return true;
}

void BridgeServer::Impl::handBackSession(const std::string& sessionID) {
    if (auto queue = gates.find(sessionID); queue != gates.end()) {
        Queue taken = std::move(queue->second);
        gates.erase(queue);
        for (auto& gate : taken) deferGate(std::move(gate), sessionID);
    }
    // The session is over (its hand-backs above were the last numbers it needed), so its
    // numbering goes too: otherwise the map would keep every session ever seen.
    std::lock_guard lock(publishing);
    emittedUpTo.erase(sessionID);
}

void BridgeServer::Impl::settleByPolicy(const std::string& sessionID) {
    auto queue = gates.find(sessionID);
    if (queue == gates.end()) return;
    std::vector<std::pair<std::string, std::optional<std::string>>> waiting;  // request id, project root
    std::vector<PermissionRequest> requests;
    for (const auto& gate : queue->second) {
        waiting.emplace_back(gate.request.id, gate.projectRoot);
        requests.push_back(gate.request);
    }

    for (size_t i = 0; i < requests.size(); ++i) {
        GateDecision decision = policy.plan(requests[i], waiting[i].second);
        const auto* allow = std::get_if<PolicyVerdict::Allow>(&decision.verdict.value);
        if (!allow) continue;  // deny or ask: the gate stays held, its clock running on
        auto gate = release(sessionID, waiting[i].first);
        if (!gate) continue;
        reply(gate->connection, BridgeEnvelope::directive(HookDirective::approved(allow->rule)));
        emitResolved(sessionID, gate->agent, gate->request.id, PermissionDecision::allowOnce);
        notifyAutoDecision(GateRecord::from(gate->request, GateOutcome::autoAllowed, std::string(toString(gate->agent)),
                                            gate->projectRoot, clock->date(), std::nullopt));  // allowed: no risk
    }
}

void BridgeServer::Impl::forget(const ClientConnectionRef& connection) {
    std::vector<std::string> sessions;
    for (const auto& [sessionID, queue] : gates) sessions.push_back(sessionID);
    for (const auto& sessionID : sessions) {
        // The socket server has closed the connection already: the defer is not delivered, but
        // the gate is published as deferred all the same.
        while (auto gate = takeOut(sessionID, [&](const Gate& g) { return g.connection->id() == connection->id(); }))
            deferGate(std::move(*gate), sessionID);
    }
}

void BridgeServer::Impl::stop() {
    if (stopped) return;
    stopped = true;
    {
        // A call a socket thread finishes from now on publishes nothing, as one the executor
        // would take after this.
        std::lock_guard lock(publishing);
        callsEnded = true;
    }
    auto all = std::move(gates);
    gates.clear();
    for (auto& [sessionID, queue] : all)
        for (auto& gate : queue) deferGate(std::move(gate), sessionID);
    // The socket's thread may be waiting for room on this executor: it gives up and ends.
    {
        std::lock_guard lock(ingestMutex);
        closing = true;
    }
    ingestRoom.notify_all();
    server.stop();
    events.finish();  // after the deferred events above
}

}  // namespace corvane
