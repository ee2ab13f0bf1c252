#pragma once

#include <memory>
#include <string>

namespace corvane {

class DefaultsStore;

class AppModel;
class BridgeServer;
class InstanceLock;
class TerminalJumpService;

// The agent side of the running application: the single-instance lock, the bridge server on the
// socket and the agent model over it. The application's start-up calls launch() at its place in
// the launch order and willTerminate() as its exit saves.
class AppRuntime final {
public:
    ~AppRuntime();
    AppRuntime(const AppRuntime&) = delete;
    AppRuntime& operator=(const AppRuntime&) = delete;

    // The first step of every launch: the lock for the socket of this mode (the demo socket in demo
    // mode). Nullptr when another instance holds it; nothing else is touched (no socket, no state
    // file), so a second launch can hand over and end.
    static std::unique_ptr<AppRuntime> claim();

    // Later in the launch order: the open-file limit, the bridge server with the person's policy
    // and the longest hold, the agent model (which restores the session table and starts the
    // bridge), and the demo sessions in demo mode. Once. The model keeps its settings in `defaults`.
    void start(DefaultsStore& defaults);

    // The saves of the last moment: the session cache at once, then the gate log.
    void willTerminate();

    // After start().
    AppModel& model() { return *model_; }
    BridgeServer& bridge() { return *bridge_; }
    const std::string& socketPath() const { return socketPath_; }

private:
    AppRuntime() = default;

    bool demo_ = false;
    std::string socketPath_;
    std::unique_ptr<InstanceLock> lock_;
    std::shared_ptr<BridgeServer> bridge_;
    std::shared_ptr<TerminalJumpService> terminals_;
    std::unique_ptr<AppModel> model_;
};

}  // namespace corvane
