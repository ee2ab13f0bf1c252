/*
 * Builds hook payloads, sends them to a bridge server from background threads, and collects what
 * the server publishes so that tests can wait for particular events. A payload starts as JSON
 * text, is wrapped with its source and folder, and goes out over the socket after a hello. The
 * event log keeps each event it pops beside a taken flag, so waiting for one event does not lose
 * the others. The fixture starts servers whose automatic decisions land in a list guarded by a
 * mutex.
 */
#include "BridgeTestSupport.hpp"

#include <filesystem>

#include "Integrations/AgentRegistry.hpp"
#include "Socket/UnixSocketClient.hpp"

namespace corvane::test {

std::string claudeJSON(const std::string& sessionID, const std::string& event, const nlohmann::json& extra) {
    // The default `extra` is a JSON null, so anything but an object is replaced by an empty one.
    // The two fields set below win over the same keys in `extra`.
    nlohmann::json value = extra.is_object() ? extra : nlohmann::json::object();
    value["session_id"] = sessionID;
    value["hook_event_name"] = event;
    return value.dump();
}

std::string bashRequest(const std::string& sessionID, const std::string& toolUseID, const std::string& command) {
    return claudeJSON(sessionID, "PreToolUse",
                      {{"tool_name", "Bash"}, {"tool_input", {{"command", command}}}, {"tool_use_id", toolUseID}});
}

HookPayload hookPayload(const std::string& json, bool wantsDirective, std::optional<std::string> cwd, Date receivedAt) {
    HookPayload payload;
    payload.source = "claude-code";
    payload.wantsDirective = wantsDirective;
    payload.cwd = std::move(cwd);
    payload.payload = json;
    payload.receivedAt = receivedAt;
    return payload;
}

Hook::Hook(const std::string& path, HookPayload payload, double timeout) {
    // The async policy matters: a deferred task would make wait_for report neither ready nor
    // timeout. The future's destructor blocks until the call ends, so destroying a Hook can take
    // as long as its send.
    future_ = std::async(std::launch::async, [path, payload = std::move(payload), timeout] {
        return UnixSocketClient::send(path, {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(payload)},
                                      payload.wantsDirective, timeout);
    });
}

std::optional<HookDirective> Hook::result(double seconds) {
    if (future_.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) {
        ADD_FAILURE() << "the hook is still waiting";
        return std::nullopt;
    }
    // get() empties the future, so neither method may be called after this. After a timeout above,
    // the future is still valid and can be asked again.
    return future_.get();
}

bool Hook::stillWaiting(double seconds) {
    return future_.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::timeout;
}

std::optional<AgentEvent> EventLog::waitFor(const std::function<bool(const AgentEvent&)>& matches, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Kept across rounds so that `matches` sees each stored event at most once per call. With A
    // then B arriving, a wait for B stores A untaken, and a later wait for A finds it without
    // touching the stream.
    size_t checked = 0;
    for (;;) {
        for (; checked < all_.size(); ++checked) {
            if (taken_[checked] || !matches(all_[checked])) continue;
            taken_[checked] = true;
            return all_[checked];
        }
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
        auto next = stream_.popFor(left);
        if (!next) {
            // An empty pop ends the wait early only if the stream has finished; otherwise the
            // deadline check decides.
            if (stream_.isFinished()) return std::nullopt;
            continue;
        }
        all_.push_back(std::move(*next));
        // Must grow together with all_, since both are read with the same index.
        taken_.push_back(false);
    }
}

std::vector<AgentEvent> EventLog::drain(double seconds) {
    std::vector<AgentEvent> got;
    for (size_t i = 0; i < all_.size(); ++i) {
        if (taken_[i]) continue;
        taken_[i] = true;
        got.push_back(all_[i]);
    }
    // One deadline covers the whole loop, so a steady flow of events does not extend it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        auto next = stream_.popFor(left);
        if (!next) break;
        all_.push_back(*next);
        taken_.push_back(true);
        got.push_back(std::move(*next));
    }
    return got;
}

bool isPermissionRequested(const AgentEvent& event) { return event.kind.is<AgentEvent::PermissionRequested>(); }

std::function<bool(const AgentEvent&)> resolved(const std::string& requestID, PermissionDecision decision) {
    // Captures by value, because the predicate outlives the `requestID` reference.
    return [=](const AgentEvent& event) {
        const auto* value = event.kind.as<AgentEvent::PermissionResolved>();
        return value && value->requestID == requestID && value->decision == decision;
    };
}

std::string requestIDOf(const AgentEvent& event) {
    const auto* value = event.kind.as<AgentEvent::PermissionRequested>();
    return value ? value->request.id : std::string();
}

BridgeServerTest::BridgeServerTest() { std::filesystem::create_directories(project); }

void BridgeServerTest::writePolicy(const std::string& text) { writeFile(policyFile, text); }

std::unique_ptr<BridgeServer> BridgeServerTest::startServer(double holdLimit, BridgeServerOptions options) {
    auto server = std::make_unique<BridgeServer>(AgentRegistry::builtIn(), socketPath,
                                                 PolicyEngine(PolicyStore(policyFile)), holdLimit, options, clock);
    // The handler captures the fixture, which must therefore outlive the server. It is set before
    // start().
    server->setAutoDecisionHandler([this](const GateRecord& record) {
        std::lock_guard lock(recordsLock);
        records.push_back(record);
    });
    server->start();
    return server;
}

std::vector<GateRecord> BridgeServerTest::recordsSoFar(BridgeServer& server) {
    // Wait before locking: a handler blocked on recordsLock would hold up the very turn awaited
    // here.
    server.heldGateCount().get();  // a turn of the server's executor: the handler has run
    std::lock_guard lock(recordsLock);
    return records;
}

}  // namespace corvane::test
