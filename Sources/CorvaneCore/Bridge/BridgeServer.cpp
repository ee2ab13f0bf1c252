#include <algorithm>
#include <chrono>

#include "Bridge/BridgeServerImpl.hpp"
#include "Foundation/Log.hpp"
#include "Policy/RiskAssessor.hpp"
#include "Text/Localization.hpp"
#include "Wire/BridgeCodec.hpp"
#include "Wire/HookDirective.hpp"

namespace corvane {

namespace {

// What an automatic decision shows in place of the request: the running form for an allow, the
// refused form for a deny, then the command, then the summary.
std::string allowedLabel(const PermissionRequest& request) {
    if (request.activity) return *request.activity;
    if (request.command) return *request.command;
    return request.summary;
}
std::string deniedLabel(const PermissionRequest& request) {
    if (request.refusal) return *request.refusal;
    if (request.command) return *request.command;
    return request.summary;
}

// The patterns of an automatic decision's line, looked up in the catalogue once per language and
// socket thread rather than on every call a rule settles.
struct DecisionTexts {
    unsigned long generation = 0;
    bool made = false;
    std::string approved;
    std::string denied;
};
const DecisionTexts& decisionTexts() {
    thread_local DecisionTexts texts;
    const unsigned long now = l10n::generation();
    if (!texts.made || texts.generation != now) {
        texts.approved = l10n::tr("Auto-approved · %@");
        texts.denied = l10n::tr("Auto-denied · %@");
        texts.generation = now;
        texts.made = true;
    }
    return texts;
}

// Where the agent runs, published in front of what it did (one number before `first`), when the
// hook call tells a process or a terminal device.
std::optional<AgentEvent> jumpTargetBefore(const AgentEvent& first, const HookPayload& payload) {
    if (!payload.agentPID && !(payload.terminal && payload.terminal->tty)) return std::nullopt;
    JumpTarget target;
    if (payload.terminal) {
        target.terminalApp = payload.terminal->app;
        target.tty = payload.terminal->tty;
    }
    target.agentPID = payload.agentPID;
    return AgentEvent{first.sessionID,
                      first.agent,
                      first.sequence > 0 ? first.sequence - 1 : 0,
                      payload.receivedAt,
                      AgentEvent::JumpTargetUpdated{target},
                      std::nullopt};
}

// The wire line of an answer the socket's thread writes, encoded again only when it differs from
// the last one of its kind on that thread: every call that is no gate gets the same ack, and a busy
// agent meets the same rule call after call. Null when the envelope cannot be encoded (nothing is
// written then, as ClientConnection::send does).
const std::string* encodedOnThisThread(const BridgeEnvelope& envelope) {
    struct Encoded {
        std::optional<BridgeEnvelope> envelope;
        std::optional<std::string> line;
    };
    thread_local Encoded ack;
    thread_local Encoded directive;
    Encoded& slot = envelope.isAck() ? ack : directive;
    if (!slot.envelope || !(*slot.envelope == envelope)) {
        try {
            slot.line = BridgeCodec::encodeLine(envelope);
        } catch (...) {
            slot.line.reset();
        }
        slot.envelope = envelope;
    }
    return slot.line ? &*slot.line : nullptr;
}

// The socket server's options with its turns handed to the bridge's ingest.
UnixSocketServerOptions withDelivery(UnixSocketServerOptions options, BridgeServer::Impl* impl) {
    options.deliver = [impl](std::vector<TransportEvent>& batch) { impl->take(batch); };
    return options;
}

}  // namespace

// --- Creation and start

BridgeServer::Impl::Impl(AgentRegistry registry, std::string path, PolicyEngine policy, double holdLimit,
                         Options options, std::shared_ptr<Clock> clock)
    : registry(std::move(registry)),
      policy(std::move(policy)),
      holdLimit(holdLimit),
      options(options),
      clock(clock ? std::move(clock) : Clock::steady()),
      server(std::move(path), withDelivery(options.socket, this)),
      executor("bridge", this->clock) {}

BridgeServer::Impl::~Impl() {
    onExecutor([this] { stop(); });
    executor.shutdown();
}

void BridgeServer::Impl::startServer() {
    if (started || stopped) return;
    started = true;
    server.start();
}

// --- Ingest. A socket thread decodes each hook call and, for a gate the policy settles
// (allow, deny), answers it at once, so a hook never waits for the executor's turn; the executor
// gets the rest of each turn as one task: publishing, numbering, the gates held for the person.

void BridgeServer::Impl::take(std::vector<TransportEvent>& batch) {
    // While the executor or the application is behind, the socket is not read: the next hook calls
    // wait in the socket and their clients, so every queue in here stays bounded.
    bool inOrder = false;  // nothing this thread handed to the executor before is still waiting
    {
        std::unique_lock lock(ingestMutex);
        for (;;) {
            if (closing) return;
            if (!ingestRoom.wait_for(lock, kIngestPoll, [this] { return ingestPending < kIngestBacklog || closing; }))
                continue;
            if (closing) return;
            lock.unlock();
            bool room = events.waitForRoom(kEventBacklog, kIngestPoll);
            lock.lock();
            if (room) break;
        }
        inOrder = ingestPending == 0;
    }

    // A call that needs neither the gates nor the executor's turn is finished here, one call after
    // the other, while nothing handed over before it is still waiting: its events are published
    // and the handler told before its answer is written, so that whatever its client does next
    // (another call, a question to the server) comes after them. Once one call of the turn goes to
    // the executor, the rest follow it there, in order, and their answers wait for the hand-over.
    // The ends of connections that brought no gate to the executor are dropped: there is nothing
    // for them to hand back.
    std::vector<Call> calls;
    bool published = false;  // events went out quietly: the application is told once, after the answers
    // Kept by the thread from turn to turn for their room, and emptied when the turn ends, so that
    // no connection and no policy snapshot outlives its turn.
    thread_local std::vector<std::pair<ClientConnectionRef, BridgeEnvelope>> replies;
    thread_local TurnPolicies policies;
    struct Emptied {
        ~Emptied() {
            replies.clear();
            policies.clear();
        }
    } emptied;
    for (auto& event : batch) {
        if (auto* envelope = std::get_if<TransportEvent::Envelope>(&event.value)) {
            // hello, directive and ack from a client are ignored; the hello's version is not compared.
            const auto* payload = envelope->envelope.asHookPayload();
            if (!payload) continue;
            std::optional<BridgeEnvelope> reply;
            Call call = prepare(*payload, envelope->connection, reply, policies);
            if (inOrder && finishesOnSocketThread(call)) {
                published = finishOnSocketThread(call) || published;
                if (reply) writeAnswer(call.connection, *reply);
                continue;
            }
            inOrder = false;
            if (call.kind == Call::Kind::gate) {
                std::lock_guard lock(ingestMutex);
                gateConnections.insert(call.connection->id());
            }
            if (reply) replies.emplace_back(call.connection, std::move(*reply));
            calls.push_back(std::move(call));
        } else if (auto* end = std::get_if<TransportEvent::Disconnected>(&event.value)) {
            {
                std::lock_guard lock(ingestMutex);
                if (gateConnections.erase(end->connection->id()) == 0) continue;
            }
            inOrder = false;
            calls.push_back(Call{Call::Kind::ended, std::move(end->connection), {}, {}, {}, {}});
        }
    }

    // The executor's work goes in first, so that whatever a hook's client asks the server after its
    // answer finds that answer's events published. One task takes everything that has gathered
    // meanwhile: while the executor is busy, the next turns wake nobody.
    bool wake = false;
    if (!calls.empty()) {
        std::lock_guard lock(ingestMutex);
        ingestPending += calls.size();
        if (inbox.empty()) {
            inbox = std::move(calls);
        } else {
            inbox.insert(inbox.end(), std::make_move_iterator(calls.begin()), std::make_move_iterator(calls.end()));
        }
        wake = !inboxPosted;
        inboxPosted = true;
    }
    if (wake) executor.post([this] { drainInbox(); });
    for (auto& [connection, envelope] : replies) writeAnswer(connection, envelope);
    if (published) events.notifyPushed();
}

void BridgeServer::Impl::writeAnswer(const ClientConnectionRef& connection, const BridgeEnvelope& envelope) {
    if (const std::string* line = encodedOnThisThread(envelope)) connection->sendLine(*line);
    connection->close();
}

bool BridgeServer::Impl::finishesOnSocketThread(const Call& call) {
    switch (call.kind) {
        case Call::Kind::decided:
            return true;
        case Call::Kind::publish:
            // A session's end takes its held gates with it, on the executor.
            return std::none_of(call.events.begin(), call.events.end(),
                                [](const AgentEvent& event) { return event.kind.is<AgentEvent::SessionEnded>(); });
        case Call::Kind::gate:
        case Call::Kind::ended:
            return false;
    }
    return false;
}

bool BridgeServer::Impl::finishOnSocketThread(Call& call) {
    {
        std::lock_guard lock(publishing);
        if (callsEnded) return false;
        for (auto& event : call.events) emitLocked(std::move(event));
    }
    if (call.autoDecision) notifyAutoDecision(*call.autoDecision);
    return !call.events.empty();
}

namespace {

std::optional<std::string> riskReason(const PermissionRequest& request) {
    if (auto risk = RiskAssessor::assess(request)) return std::move(risk->reason);
    return std::nullopt;
}

}  // namespace

BridgeServer::Impl::Call BridgeServer::Impl::prepare(const HookPayload& payload, const ClientConnectionRef& connection,
                                                     std::optional<BridgeEnvelope>& reply,
                                                     TurnPolicies& policies) const {
    std::vector<AgentEvent> decoded = decode(payload);

    // Blocking is the hook tool's word (wantsDirective); the integration is not asked again.
    bool isGate =
        payload.wantsDirective && !decoded.empty() && decoded.back().kind.is<AgentEvent::PermissionRequested>();
    if (!isGate) {
        reply = BridgeEnvelope::ack();
        return Call{Call::Kind::publish, connection, std::move(decoded), {}, {}, {}};
    }

    AgentEvent permission = std::move(decoded.back());
    decoded.pop_back();
    const PermissionRequest& request = permission.kind.as<AgentEvent::PermissionRequested>()->request;
    auto loaded =
        std::find_if(policies.begin(), policies.end(), [&](const auto& seen) { return seen.first == payload.cwd; });
    if (loaded == policies.end()) {
        policies.emplace_back(payload.cwd, policy.store().loadShared(payload.cwd));
        loaded = std::prev(policies.end());
    }
    GateDecision decision = policy.plan(request, loaded->second);
    const auto* allow = std::get_if<PolicyVerdict::Allow>(&decision.verdict.value);
    const auto* deny = std::get_if<PolicyVerdict::Deny>(&decision.verdict.value);
    if (!allow && !deny) {
        // Ask: the executor opens the gate, and asks the policy again there, in turn with the
        // person's answers (an "always allow" that came first settles it after all).
        return Call{Call::Kind::gate, connection, std::move(decoded), std::move(permission), payload, {}};
    }

    // The person sees what the policy did in place of the request, under the request's own number and time.
    const DecisionTexts& texts = decisionTexts();
    std::string activity = allow ? l10n::format(texts.approved, {allowedLabel(request)})
                                 : l10n::format(texts.denied, {deniedLabel(request)});
    // An allow comes only after the risk floor found nothing; a deny rule comes before it.
    GateRecord record =
        GateRecord::from(request, allow ? GateOutcome::autoAllowed : GateOutcome::autoDenied, payload.source,
                         payload.cwd, clock->date(), allow ? std::nullopt : riskReason(request));
    reply = BridgeEnvelope::directive(allow ? HookDirective::approved(allow->rule) : HookDirective::denied(deny->rule));
    decoded.push_back(AgentEvent{permission.sessionID, permission.agent, permission.sequence, permission.timestamp,
                                 AgentEvent::Activity{std::move(activity)}, std::nullopt});
    return Call{Call::Kind::decided, connection, std::move(decoded), {}, {}, std::move(record)};
}

void BridgeServer::Impl::drainInbox() {
    std::vector<Call> calls;
    {
        std::lock_guard lock(ingestMutex);
        calls.swap(inbox);
        inboxPosted = false;
    }
    for (auto& call : calls) run(call);
    {
        std::lock_guard lock(ingestMutex);
        ingestPending -= calls.size();
    }
    ingestRoom.notify_all();
}

void BridgeServer::Impl::run(Call& call) {
    if (stopped) return;
    switch (call.kind) {
        case Call::Kind::publish:
            publish(call.events);
            break;
        case Call::Kind::decided:
            emitAll(call.events);
            notifyAutoDecision(*call.autoDecision);
            break;
        case Call::Kind::gate:
            emitAll(call.events);
            openGate(std::move(*call.permission), *call.payload, call.connection);
            break;
        case Call::Kind::ended:
            forget(call.connection);
            break;
    }
}

std::vector<AgentEvent> BridgeServer::Impl::decode(const HookPayload& payload) const {
    // An agent this server has no integration for, or a payload that is not JSON: no events, and
    // the hook gets its ack.
    auto integration = registry.integration(payload.source);
    if (!integration) return {};
    std::vector<AgentEvent> decoded;
    try {
        decoded = integration->decodeEvents(payload.payload, HookContext::from(payload));
    } catch (...) {
        return {};
    }
    if (decoded.empty()) return decoded;
    if (auto jump = jumpTargetBefore(decoded.front(), payload)) decoded.insert(decoded.begin(), std::move(*jump));
    return decoded;
}

void BridgeServer::Impl::publish(std::vector<AgentEvent>& published) {
    std::vector<std::string> ended;
    for (const auto& event : published)
        if (event.kind.is<AgentEvent::SessionEnded>()) ended.push_back(event.sessionID);
    emitAll(published);
    // A session that ended takes its held gates with it, after its own events.
    for (const auto& sessionID : ended) handBackSession(sessionID);
}

void BridgeServer::Impl::openGate(AgentEvent permission, const HookPayload& payload,
                                  const ClientConnectionRef& connection) {
    const PermissionRequest& request = permission.kind.as<AgentEvent::PermissionRequested>()->request;
    GateDecision decision = policy.plan(request, payload.cwd);
    if (const auto* allow = std::get_if<PolicyVerdict::Allow>(&decision.verdict.value)) {
        answerByPolicy(permission, payload, connection, HookDirective::approved(allow->rule),
                       l10n::tr("Auto-approved · %@", {allowedLabel(request)}), GateOutcome::autoAllowed,
                       std::nullopt);  // an allow comes only after the risk floor found nothing
    } else if (const auto* deny = std::get_if<PolicyVerdict::Deny>(&decision.verdict.value)) {
        answerByPolicy(permission, payload, connection, HookDirective::denied(deny->rule),
                       l10n::tr("Auto-denied · %@", {deniedLabel(request)}), GateOutcome::autoDenied,
                       riskReason(request));  // a deny rule comes before the risk floor
    } else {
        holdGate(std::move(permission), payload, connection, decision.askTimeout);
    }
}

void BridgeServer::Impl::answerByPolicy(const AgentEvent& permission, const HookPayload& payload,
                                        const ClientConnectionRef& connection, const HookDirective& directive,
                                        std::string activity, GateOutcome outcome,
                                        const std::optional<std::string>& risk) {
    // The person sees what the policy did in place of the request, under the request's own number and time.
    reply(connection, BridgeEnvelope::directive(directive));
    emit(AgentEvent{permission.sessionID, permission.agent, permission.sequence, permission.timestamp,
                    AgentEvent::Activity{std::move(activity)}, std::nullopt});
    const PermissionRequest& request = permission.kind.as<AgentEvent::PermissionRequested>()->request;
    notifyAutoDecision(GateRecord::from(request, outcome, payload.source, payload.cwd, clock->date(), risk));
}

void BridgeServer::Impl::holdGate(AgentEvent permission, const HookPayload& payload,
                                  const ClientConnectionRef& connection, double askTimeout) {
    // At the back of its session's queue; nothing is written to the hook until the gate ends.
    const PermissionRequest& request = permission.kind.as<AgentEvent::PermissionRequested>()->request;
    std::string sessionID = permission.sessionID;
    std::string requestID = request.id;
    Gate gate;
    gate.connection = connection;
    gate.request = request;
    gate.agent = permission.agent;
    gate.projectRoot = payload.cwd;
    gate.arrivedAt = clock->date();
    gate.arrivedOnClock = clock->now();
    gate.askTimeout = askTimeout;
    emit(std::move(permission));
    gates[sessionID].push_back(std::move(gate));
    startClock(sessionID, requestID);
}

// --- Publishing and answering

void BridgeServer::Impl::emit(AgentEvent event) {
    {
        std::lock_guard lock(publishing);
        emitLocked(std::move(event));
    }
    events.notifyPushed();
}

void BridgeServer::Impl::emitAll(std::vector<AgentEvent>& published) {
    if (published.empty()) return;
    {
        std::lock_guard lock(publishing);
        for (auto& event : published) emitLocked(std::move(event));
    }
    events.notifyPushed();
}

void BridgeServer::Impl::emitResolved(const std::string& sessionID, AgentKind agent, const std::string& requestID,
                                      PermissionDecision decision) {
    {
        std::lock_guard lock(publishing);
        emitLocked(AgentEvent{sessionID, agent, stampLocked(sessionID), clock->date(),
                              AgentEvent::PermissionResolved{requestID, decision}, std::nullopt});
    }
    events.notifyPushed();
}

void BridgeServer::Impl::emitLocked(AgentEvent event) {
    auto& upTo = emittedUpTo[event.sessionID];
    upTo = std::max(upTo, event.sequence);
    events.pushQuietly(std::move(event));
}

uint64_t BridgeServer::Impl::stampLocked(const std::string& sessionID) const {
    double milliseconds = clock->date().milliseconds();
    uint64_t now = milliseconds > 0 ? static_cast<uint64_t>(milliseconds) : 0;
    auto found = emittedUpTo.find(sessionID);
    if (found != emittedUpTo.end()) return std::max(now, found->second + 1);
    return std::max<uint64_t>(now, 1);
}

void BridgeServer::Impl::reply(const ClientConnectionRef& connection, const BridgeEnvelope& envelope) {
    connection->send(envelope);  // an envelope that cannot be encoded is not written
    connection->close();
}

void BridgeServer::Impl::notifyAutoDecision(const GateRecord& record) {
    std::shared_ptr<const AutoDecisionHandler> handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = onAutoDecision;
    }
    if (!handler || !*handler) return;
    try {
        (*handler)(record);
    } catch (...) {
        Log::bridge().error("auto decision handler failed");
    }
}

// --- BridgeServer: each operation enters the executor

BridgeServer::BridgeServer(AgentRegistry registry, std::string path, PolicyEngine policy, double holdLimit,
                           Options options, std::shared_ptr<Clock> clock)
    : impl_(std::make_shared<Impl>(std::move(registry), std::move(path), std::move(policy), holdLimit,
                                   std::move(options), std::move(clock))) {}

BridgeServer::~BridgeServer() = default;

AsyncStream<AgentEvent> BridgeServer::events() const { return impl_->events; }

const std::string& BridgeServer::path() const { return impl_->server.path(); }

double BridgeServer::holdLimit() const { return impl_->holdLimit; }

void BridgeServer::start() {
    impl_->onExecutor([impl = impl_.get()] { impl->startServer(); });
}

void BridgeServer::stop() {
    impl_->onExecutor([impl = impl_.get()] { impl->stop(); });
}

std::future<bool> BridgeServer::resolve(std::string sessionID, std::string requestID, PermissionDecision decision) {
    return impl_->executor.submit([impl = impl_.get(), sessionID = std::move(sessionID),
                                   requestID = std::move(requestID),
                                   decision] { return impl->resolve(sessionID, requestID, decision, {}).held; });
}

void BridgeServer::resolve(std::string sessionID, std::string requestID, PermissionDecision decision,
                           ResolveOptions options, std::function<void(ResolveResult)> done) {
    impl_->executor.post([impl = impl_.get(), sessionID = std::move(sessionID), requestID = std::move(requestID),
                          decision, options = std::move(options), done = std::move(done)] {
        auto result = impl->resolve(sessionID, requestID, decision, options);
        if (done) done(result);
    });
}

std::future<bool> BridgeServer::answer(std::string sessionID, std::string requestID, std::string choice,
                                       std::map<std::string, std::string> answers) {
    return impl_->executor.submit(
        [impl = impl_.get(), sessionID = std::move(sessionID), requestID = std::move(requestID),
         choice = std::move(choice),
         answers = std::move(answers)] { return impl->answer(sessionID, requestID, choice, answers); });
}

void BridgeServer::answer(std::string sessionID, std::string requestID, std::string choice,
                          std::map<std::string, std::string> answers, std::function<void(bool)> done) {
    impl_->executor.post([impl = impl_.get(), sessionID = std::move(sessionID), requestID = std::move(requestID),
                          choice = std::move(choice), answers = std::move(answers), done = std::move(done)] {
        bool answered = impl->answer(sessionID, requestID, choice, answers);
        if (done) done(answered);
    });
}

std::future<void> BridgeServer::sessionEnded(std::string sessionID) {
    return impl_->executor.submit(
        [impl = impl_.get(), sessionID = std::move(sessionID)] { impl->handBackSession(sessionID); });
}

void BridgeServer::sessionEnded(std::string sessionID, std::function<void()> done) {
    impl_->executor.post([impl = impl_.get(), sessionID = std::move(sessionID), done = std::move(done)] {
        impl->handBackSession(sessionID);
        if (done) done();
    });
}

std::future<void> BridgeServer::releaseSession(std::string sessionID) { return sessionEnded(std::move(sessionID)); }

void BridgeServer::releaseSession(std::string sessionID, std::function<void()> done) {
    sessionEnded(std::move(sessionID), std::move(done));
}

std::future<void> BridgeServer::sessionSuperseded(std::string sessionID, std::string /*successorID*/) {
    return sessionEnded(std::move(sessionID));
}

void BridgeServer::sessionSuperseded(std::string sessionID, std::string /*successorID*/, std::function<void()> done) {
    sessionEnded(std::move(sessionID), std::move(done));
}

void BridgeServer::setAutoDecisionHandler(AutoDecisionHandler handler) {
    impl_->executor.post([impl = impl_.get(), handler = std::move(handler)]() mutable {
        auto shared = std::make_shared<const AutoDecisionHandler>(std::move(handler));
        std::lock_guard lock(impl->handlerMutex);
        impl->onAutoDecision = std::move(shared);
    });
}

std::future<size_t> BridgeServer::heldGateCount() const {
    return impl_->executor.submit([impl = impl_.get()] {
        size_t count = 0;
        for (const auto& [sessionID, queue] : impl->gates) count += queue.size();
        return count;
    });
}

std::future<size_t> BridgeServer::numberedSessionCount() const {
    return impl_->executor.submit([impl = impl_.get()] {
        std::lock_guard lock(impl->publishing);
        return impl->emittedUpTo.size();
    });
}

std::future<std::vector<std::string>> BridgeServer::heldRequestIDs(std::string sessionID) const {
    return impl_->executor.submit([impl = impl_.get(), sessionID = std::move(sessionID)] {
        std::vector<std::string> ids;
        auto found = impl->gates.find(sessionID);
        if (found != impl->gates.end())
            for (const auto& gate : found->second) ids.push_back(gate.request.id);
        return ids;
    });
}

}  // namespace corvane
