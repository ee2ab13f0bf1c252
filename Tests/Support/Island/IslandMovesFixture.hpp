#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Bridge/BridgeServer.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Agents/UsageAlertModel.hpp"
#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "IslandKit/Panel/PanelTimers.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Island/IslandTestBase.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// The real agent model over a real bridge server on the home's socket, with no liveness pause and
// an empty process table: what the island's in-process tests drive. The policy home must be set.
void startAgentModel(DefaultsStore* defaults, std::shared_ptr<BridgeServer>& bridge, std::unique_ptr<AppModel>& model);
// Ends the model, then the bridge.
void stopAgentModel(std::shared_ptr<BridgeServer>& bridge, std::unique_ptr<AppModel>& model);

// The island's moves in process: the real agent model over a real bridge server, a clock and the
// panel's waits moved by hand, the test's screens and full-screen switch.
class IslandMovesTest : public IslandTestBase {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the island over the test's environment, screens, clock and listener.
    void makeIsland();
    // Lets the presenter finish every move it started.
    void settle();
    // The trace's lines since the test began holding `fragment`, and the log's lines of `category`.
    std::size_t traceCount(std::string_view fragment) const;
    static std::size_t logCount(const LogCapture& log, std::string_view category, std::string_view fragment);

    IslandEnvironment environment;
    Moments moments;
    std::vector<ScreenFacts> screens{testScreen()};
    bool fullScreen = false;
    bool withHint = false;
    std::vector<std::string> hintCalls;
    // What hears the island's moves, made with the island; none by default.
    std::function<std::unique_ptr<IslandMoveListener>(IslandMoveSource&)> moveListener;
    HandClock* clock = nullptr;
    std::vector<std::function<void()>> panelWaits;
    std::unique_ptr<IslandController> island;
    std::shared_ptr<BridgeServer> bridge;
    std::unique_ptr<AppModel> model;
};

}  // namespace corvane::test
