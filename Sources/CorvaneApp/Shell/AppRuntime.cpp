/*
 * Builds the agent side of the application in two steps and takes it down again. Claiming works
 * out the socket path and takes the lock for it; starting makes the bridge server on that same
 * path, then the terminal service, then the agent model over both. The model pointer doubles as
 * the mark of a started runtime, so starting twice and saving before a start both do nothing.
 */
#include "CorvaneApp/Shell/AppRuntime.hpp"

#include "Bridge/BridgeServer.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Services/LaunchRules/InstanceLock.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/TerminalJump/TerminalJumpService.hpp"
#include "Foundation/Clock.hpp"
#include "Foundation/Log.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyStore.hpp"
#include "Socket/OpenFileLimit.hpp"
#include "Socket/SocketPath.hpp"

namespace corvane {

// The lock is a member declared before the bridge, so it is destroyed after this body and is still
// held while the bridge stops.
AppRuntime::~AppRuntime() {
    // The model first, so that nothing of the bridge's last events reaches it; then the bridge
    // server hands every held gate back and closes the socket.
    model_.reset();
    // Null when start() never ran, which includes the object that claim() drops when the lock is
    // taken.
    if (bridge_) bridge_->stop();
}

std::unique_ptr<AppRuntime> AppRuntime::claim() {
    std::unique_ptr<AppRuntime> runtime(new AppRuntime());
    runtime->demo_ = LaunchOptions::isDemoMode();
    runtime->socketPath_ = SocketPath::listening(runtime->demo_);
    // One instance per user and socket name, decided before the socket or any state file is touched.
    runtime->lock_ = InstanceLock::acquire(runtime->socketPath_);
    if (!runtime->lock_) {
        Log::app().notice("another Corvane is already running; this one leaves it alone");
        return nullptr;
    }
    return runtime;
}

void AppRuntime::start(DefaultsStore& defaults) {
    if (model_) return;
    // Every held gate keeps a connection open.
    raiseOpenFileLimit();

    bridge_ = std::make_shared<BridgeServer>(AgentRegistry::builtIn(), socketPath_,
                                             PolicyEngine(PolicyStore(PolicyStore::defaultGlobalFilePath())),
                                             BridgeServer::longestHold, BridgeServer::Options{}, Clock::steady());

    terminals_ = std::make_shared<TerminalJumpService>();
    AppModelEnvironment environment;
    environment.defaults = &defaults;
    environment.pruneAge = double(LaunchOptions::finishedSessionSeconds());
    // The model's callbacks hold the service weakly, so they do not keep it alive, and a request
    // made after it is gone does nothing.
    std::weak_ptr<TerminalJumpService> terminals = terminals_;
    environment.terminals.jump = [terminals](const AgentSession& session, AppModelEnvironment::Completion done) {
        if (auto service = terminals.lock()) service->jump(session, std::move(done));
    };
    environment.terminals.openTerminalRunningClaude = [terminals](const std::optional<std::string>& prompt,
                                                                  AppModelEnvironment::Completion done) {
        if (auto service = terminals.lock()) service->openTerminalRunningClaude(prompt, std::move(done));
    };
    model_ = std::make_unique<AppModel>(bridge_, std::move(environment));
    model_->start();

    if (LaunchOptions::isDemoMode()) model_->seedDemo(static_cast<double>(LaunchOptions::demoGateSeconds()));
}

void AppRuntime::willTerminate() {
    // An exit before start() has no model and so nothing to save.
    if (!model_) return;
    model_->persistNow();
    model_->persistGateLogNow();
}

}  // namespace corvane
