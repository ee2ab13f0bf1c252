#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "Bridge/BridgeServer.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "Foundation/Locations.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyStore.hpp"
#include "Socket/SocketPath.hpp"
#include "Socket/UnixSocketClient.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Wire/BridgeEnvelope.hpp"
#include "Wire/HookPayload.hpp"

namespace corvane::test {

// A temporary home with the state and policy folders of its own, a real bridge server on the real
// socket path below it, and the agent model over that server.
class AppModelTest : public IsolatedTest {
protected:
    void SetUp() override {
        ensureApplication();
        home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
        home.setEnv("CORVANE_POLICY_HOME", (home.root() / "policy").string());
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
    }

    void TearDown() override {
        model.reset();
        if (bridge) bridge->stop();
        bridge.reset();
        // What the model and the bridge posted to the main thread is handled before the next test.
        EXPECT_TRUE(handlePostedEvents());
    }

    // A barrier through the model and the bridge: what the model handed the bridge before it has
    // been carried out, and what the bridge answered has been handled on the main thread, so that
    // an effect that has not shown by then never comes.
    void throughTheBridge() {
        ASSERT_TRUE(handlePostedEvents());
        bridge->heldGateCount().get();
        ASSERT_TRUE(handlePostedEvents());
    }

    std::filesystem::path stateFile(const char* name) const { return home.root() / "state" / name; }
    std::filesystem::path globalPolicy() const { return home.root() / "policy" / "policy.yaml"; }
    std::string socketPath() const { return SocketPath::defaultPath(); }

    AppModelEnvironment environment() {
        AppModelEnvironment made;
        made.defaults = defaults.get();
        made.saveDelay = 0.3;
        made.livenessPause = 3600;  // passes run only when a test asks
        made.captureProcesses = [] { return std::optional<ProcessSnapshot>(ProcessSnapshot{}); };
        return made;
    }

    void startModel(AppModelEnvironment made) {
        bridge = std::make_shared<BridgeServer>(AgentRegistry::builtIn(), socketPath(),
                                                PolicyEngine(PolicyStore(PolicyStore::defaultGlobalFilePath())),
                                                BridgeServer::longestHold, BridgeServer::Options{});
        model = std::make_unique<AppModel>(bridge, std::move(made));
        model->start();
    }
    void startModel() { startModel(environment()); }

    // A Claude Code hook call as corvane-hook would hand it over.
    static HookPayload payload(const std::string& event, nlohmann::json body, bool wantsDirective = false,
                               std::optional<std::string> cwd = std::nullopt,
                               std::optional<TerminalInfo> terminal = std::nullopt,
                               std::optional<int32_t> agentPID = std::nullopt,
                               std::optional<Date> receivedAt = std::nullopt) {
        body["hook_event_name"] = event;
        if (cwd && !body.contains("cwd")) body["cwd"] = *cwd;
        HookPayload made;
        made.source = "claude-code";
        made.eventName = event;
        made.wantsDirective = wantsDirective;
        made.cwd = std::move(cwd);
        made.terminal = std::move(terminal);
        made.agentPID = agentPID;
        made.payload = body.dump();
        made.receivedAt = receivedAt.value_or(Date::now());
        return made;
    }

    // Sends a call that does not wait.
    void send(const HookPayload& call) {
        UnixSocketClient::send(socketPath(), {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(call)}, false, 5);
    }

    // Sends a call that waits for its directive, on a thread of its own.
    std::future<std::optional<HookDirective>> sendWaiting(const HookPayload& call, double timeout = 20) {
        std::string path = socketPath();
        return std::async(std::launch::async, [path, call, timeout] {
            return UnixSocketClient::send(path, {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(call)}, true,
                                          timeout);
        });
    }

    static nlohmann::json sessionStart(const std::string& id) { return {{"session_id", id}}; }
    static nlohmann::json bash(const std::string& id, const std::string& command) {
        return {{"session_id", id}, {"tool_name", "Bash"}, {"tool_input", {{"command", command}}}};
    }

    bool hasSession(const std::string& id) const { return model->state().sessions.count(id) > 0; }
    const AgentSession& session(const std::string& id) const { return model->state().sessions.at(id); }
    bool hasPendingGate(const std::string& id) const {
        auto it = model->state().sessions.find(id);
        return it != model->state().sessions.end() && it->second.pendingPermission.has_value();
    }

    std::optional<nlohmann::json> readJson(const std::filesystem::path& path) const {
        std::error_code error;
        if (!std::filesystem::exists(path, error)) return std::nullopt;
        return nlohmann::json::parse(readFile(path), nullptr, false);
    }

    std::unique_ptr<DefaultsStore> defaults;
    std::shared_ptr<BridgeServer> bridge;
    std::unique_ptr<AppModel> model;
};

}  // namespace corvane::test
