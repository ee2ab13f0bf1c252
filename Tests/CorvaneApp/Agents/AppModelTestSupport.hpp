#pragma once

#include "CorvaneApp/Agents/AppModel.hpp"
#include "Bridge/BridgeServer.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Foundation/Locations.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Wire/BridgeEnvelope.hpp"
#include "Wire/HookPayload.hpp"
#include "Socket/SocketPath.hpp"
#include "Socket/UnixSocketClient.hpp"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace corvane::test {

// One Qt application for the whole test program; models need its event loop.
inline void ensureQtApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "AppModelTests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

// Runs the event loop until `done` holds or `seconds` pass; answers whether it holds.
inline bool spinUntil(const std::function<bool()>& done, double seconds = 5.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs the event loop until the future has its value.
template <class T>
bool spinUntilReady(const std::future<T>& future, double seconds = 5.0) {
    return spinUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, seconds);
}

// Runs the event loop for a while.
inline void spinFor(double seconds) {
    spinUntil([] { return false; }, seconds);
}

// A temporary home with the state and policy folders of its own, a real bridge server on the real
// socket path below it, and the agent model over that server.
class AppModelTest : public IsolatedTest {
protected:
    void SetUp() override {
        ensureQtApplication();
        home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
        home.setEnv("CORVANE_POLICY_HOME", (home.root() / "policy").string());
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
    }

    void TearDown() override {
        model.reset();
        if (bridge) bridge->stop();
        bridge.reset();
        spinFor(0.01);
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
        bridge = std::make_shared<BridgeServer>(AgentRegistry::shared(), socketPath(),
                                                PolicyEngine(PolicyStore(PolicyStore::defaultGlobalFileURL())),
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
