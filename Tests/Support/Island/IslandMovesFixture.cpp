/*
 * Wires an island controller to a real agent model and bridge while the test keeps hold of what
 * drives them: the clock, the queue of panel waits, the screens and the full-screen switch. SetUp
 * starts bridge and model, makeIsland() builds the island over them, and TearDown takes everything
 * down in reverse.
 */
#include "Support/Island/IslandMovesFixture.hpp"

#include "Integrations/AgentRegistry.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyStore.hpp"
#include "Socket/SocketPath.hpp"

namespace corvane::test {

void startAgentModel(DefaultsStore* defaults, std::shared_ptr<BridgeServer>& bridge, std::unique_ptr<AppModel>& model) {
    AppModelEnvironment made;
    made.defaults = defaults;
    made.livenessPause = 3600;
    // The snapshot is present but empty, which differs from returning no snapshot.
    made.captureProcesses = [] { return std::optional<ProcessSnapshot>(ProcessSnapshot{}); };
    bridge = std::make_shared<BridgeServer>(AgentRegistry::builtIn(), SocketPath::defaultPath(),
                                            PolicyEngine(PolicyStore(PolicyStore::defaultGlobalFilePath())),
                                            BridgeServer::longestHold, BridgeServer::Options{});
    model = std::make_unique<AppModel>(bridge, std::move(made));
    model->start();
}

void stopAgentModel(std::shared_ptr<BridgeServer>& bridge, std::unique_ptr<AppModel>& model) {
    // The model was built over the bridge, so it goes first. The bridge is stopped explicitly
    // because resetting one shared pointer need not destroy it.
    model.reset();
    if (bridge) bridge->stop();
    bridge.reset();
}

void IslandMovesTest::SetUp() {
    IslandTestBase::SetUp();
    // Must come before startAgentModel(), which works out the policy file's path while building
    // the bridge.
    home.setEnv("CORVANE_POLICY_HOME", (home.root() / "policy").string());
    startAgentModel(defaults.get(), bridge, model);
}

void IslandMovesTest::TearDown() {
    // The island holds plain pointers into the model, so it must be gone before the model is.
    island.reset();
    stopAgentModel(bridge, model);
}

void IslandMovesTest::makeIsland() {
    IslandController::Services services;
    services.environment = environment;
    services.environment.model = model.get();
    services.environment.usageAlerts = &model->usageAlerts();
    services.moments = &moments;
    services.defaults = defaults.get();
    // Screens and the full-screen switch are read through `this` at each call, so a test can
    // change them after the island is built.
    services.screens = [this] { return screens; };
    services.frontIsFullScreen = [this] { return fullScreen; };
    auto hand = std::make_unique<HandClock>();
    // Kept before ownership moves to the island; the pointer is good only while that island lives.
    clock = hand.get();
    services.clock = std::move(hand);
    services.panelTimers = std::make_unique<HandTimers>(panelWaits);
    if (withHint) services.dragHint = std::make_unique<RecordingDragHint>(hintCalls);
    services.moveListener = moveListener;
    services.trace = &hoverTrace;
    island = std::make_unique<IslandController>(std::move(services));
}

void IslandMovesTest::settle() {
    // The limit of 20 rounds ends the loop even if waits keep queuing new ones.
    for (int round = 0; round < 20 && !panelWaits.empty(); ++round) {
        // The batch is taken out first because a callback may append to panelWaits, which would
        // invalidate the iteration; what it adds runs in the next round.
        auto waits = std::move(panelWaits);
        panelWaits.clear();
        for (auto& wait : waits) wait();
    }
}

std::size_t IslandMovesTest::traceCount(std::string_view fragment) const {
    std::size_t count = 0;
    // Counts lines, so a fragment found twice in one line counts once.
    for (const auto& line : traceLines())
        if (line.find(fragment) != std::string::npos) ++count;
    return count;
}

std::size_t IslandMovesTest::logCount(const LogCapture& log, std::string_view category, std::string_view fragment) {
    std::size_t count = 0;
    for (const auto& line : log.lines())
        if (line.category == category && line.message.find(fragment) != std::string::npos) ++count;
    return count;
}

}  // namespace corvane::test
