#include <gtest/gtest.h>

#include "Bridge/BridgeServer.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/SessionCards/RuleSuggestionCard.hpp"
#include "CorvaneApp/Shell/AgentsWidgets.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/Agents/UsageConnectionModel.hpp"
#include "CorvaneApp/Widgets/Repository/RepositoryWidgetModel.hpp"
#include "Foundation/ChildProcess.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "IslandKit/Panel/PanelTimers.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Policy/GateLog.hpp"
#include "Policy/GateLogStore.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyStore.hpp"
#include "SessionTexts/SessionRegistry.hpp"
#include "Socket/SocketPath.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Usage/UsageConnection.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The launch's agents models over a real agent model, in a temporary home without a display.
class AgentsWidgetsTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        seedGateLog();
        home.setEnv("DISPLAY", std::nullopt);
        home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
        home.setEnv("CORVANE_POLICY_HOME", (home.root() / "policy").string());
        AppModelEnvironment made;
        made.defaults = &defaults;
        made.livenessPause = 3600;
        made.captureProcesses = [] { return std::optional<ProcessSnapshot>(ProcessSnapshot{}); };
        bridge = std::make_shared<BridgeServer>(AgentRegistry::builtIn(), SocketPath::defaultPath(),
                                                PolicyEngine(PolicyStore(PolicyStore::defaultGlobalFilePath())),
                                                BridgeServer::longestHold, BridgeServer::Options{});
        model = std::make_unique<AppModel>(bridge, std::move(made));
    }
    void TearDown() override {
        widgets.reset();
        model.reset();
        bridge.reset();
    }
    // Hook for a test that needs past answers before the model reads them.
    virtual void seedGateLog() {}
    // Claude Code connected as setup connects it: the staged tool, the hooks and the usage link.
    void connectClaude() {
        const auto result = process::run(
            {(test::buildBin() / "corvane-setup").string(), "install", "--agent", "claude-code"}, 30s, home.root());
        ASSERT_TRUE(result && result->exitStatus == 0);
    }

    DefaultsStore defaults{home.root() / "defaults.json"};
    IslandAppearance appearance{defaults};
    std::shared_ptr<BridgeServer> bridge;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<AgentsWidgets> widgets;
};

TEST_F(AgentsWidgetsTest, TheSwitchReachesTheAgentModelAndTheIsland) {
    widgets = std::make_unique<AgentsWidgets>(*model, defaults, appearance);
    EXPECT_FALSE(widgets->agentsWidget().isEnabled());
    EXPECT_FALSE(model->agentsOn());
    EXPECT_TRUE(widgets->agentsSource().noHooksInstalled());
    int islandChanges = 0;
    widgets->islandAgents().onChange = [&] { ++islandChanges; };

    defaults.set(AgentsWidgetModel::kEnabledKey, true);
    widgets->agentsWidget().reload();
    EXPECT_TRUE(model->agentsOn());
    EXPECT_TRUE(widgets->islandAgents().isEnabled());
    EXPECT_TRUE(widgets->agentsSource().isEnabled());
    EXPECT_FALSE(widgets->agentsSource().noHooksInstalled());
    EXPECT_EQ(islandChanges, 1);

    // The island hears the hot key through its own callback and speaks the key's name.
    int presses = 0;
    widgets->islandAgents().onGateHotkey = [&] { ++presses; };
    widgets->agentsWidget().onGateHotkey();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(widgets->islandAgents().gateHotkeyName(), "Shift-Super-A");
    widgets->agentsWidget().setHotkeyEnabled(false);
    EXPECT_EQ(widgets->islandAgents().gateHotkeyName(), std::nullopt);
}

// The island's look is one model for the application: a change made through the settings' holder
// is what the island and the agents list read at once, without being built again.
TEST_F(AgentsWidgetsTest, TheLookChangedThroughTheSettingsReachesTheIslandAndTheAgentsList) {
    defaults.set(AgentsWidgetModel::kEnabledKey, true);
    IslandAppearance& settings = appearance;
    settings.setShowsClaudeUsage(false);
    widgets = std::make_unique<AgentsWidgets>(*model, defaults, appearance);
    IslandController::Services services;
    services.environment.model = model.get();
    services.environment.appearance = &appearance;
    services.environment.agents = &widgets->islandAgents();
    services.defaults = &defaults;
    IslandController island(std::move(services));
    ASSERT_FALSE(island.glassGround());
    ASSERT_FALSE(widgets->usageWanted());

    settings.setSurface(IslandSurface::lightGlass);
    settings.setShowsClaudeUsage(true);
    EXPECT_TRUE(island.glassGround());
    EXPECT_EQ(island.environment().appearance->surface(), IslandSurface::lightGlass);
    EXPECT_TRUE(island.environment().appearance->showsClaudeUsage());
    EXPECT_TRUE(widgets->usageWanted());
}

TEST_F(AgentsWidgetsTest, TheSessionsFoldersReachTheRepositoriesAndTheirChangesTheIsland) {
    widgets = std::make_unique<AgentsWidgets>(*model, defaults, appearance);
    EXPECT_FALSE(widgets->repositorySource().hasRepositories());
    widgets->islandRepository().update({home.root().string()});
    EXPECT_TRUE(widgets->repositories().isRefreshing());
    int islandChanges = 0;
    widgets->islandRepository().onChange = [&] { ++islandChanges; };
    widgets->repositories().onChange();
    EXPECT_EQ(islandChanges, 1);
}

TEST_F(AgentsWidgetsTest, AUsageLinkPutBackIsNoLongerReportedAsStopped) {
    connectClaude();
    defaults.set(AgentsWidgetModel::kEnabledKey, true);
    widgets = std::make_unique<AgentsWidgets>(*model, defaults, appearance);
    ASSERT_TRUE(widgets->usageWanted());
    ASSERT_EQ(UsageConnection().state(), UsageConnection::State::connected);

    // Another tool took the status line: the section's check reports the link stopped.
    UsageConnection().statusLine.uninstall();
    widgets->agentsWidget().refreshConnection();
    ASSERT_TRUE(widgets->agentsWidget().usageStopped());

    // Hooks connected again bring the link back, and the report follows at once.
    widgets->agentsWidget().onHooksInstalled();
    EXPECT_EQ(UsageConnection().state(), UsageConnection::State::connected);
    EXPECT_EQ(widgets->usage().state(), UsageConnection::State::connected);
    EXPECT_FALSE(widgets->agentsWidget().usageStopped());
}

// A session and two allowances of the same command, saved before the app starts.
class AgentsWidgetsRuleOfferTest : public AgentsWidgetsTest {
protected:
    void seedGateLog() override {
        home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
        GateLog log;
        for (int i = 0; i < 2; ++i) {
            GateRecord record;
            record.id = GateRecord::newID();
            record.toolName = "Bash";
            record.subject = "npm test";
            record.ruleText = "Bash(npm test)";
            record.outcome = GateOutcome::allowedOnce;
            record.agent = "claude-code";
            record.decidedAt = Date::now();
            log.append(record);
        }
        GateLogStore(GateLogStore::defaultFilePath()).save(log);
        SessionState saved;
        AgentSession running;
        running.id = "s1";
        running.agent = AgentKind::claudeCode;
        running.status = SessionStatus::running;
        running.lastActivity = Date::now();
        saved.sessions[running.id] = running;
        SessionRegistry(SessionRegistry::defaultFilePath()).save(saved);
    }
};

TEST_F(AgentsWidgetsRuleOfferTest, TheAgentsListOffersTheRuleAndDropsTheOfferOnceSettled) {
    model->start();
    ASSERT_FALSE(model->state().ordered().empty());
    ASSERT_TRUE(model->ruleSuggestion().has_value());
    defaults.set(AgentsWidgetModel::kEnabledKey, true);
    widgets = std::make_unique<AgentsWidgets>(*model, defaults, appearance);

    QWidget host;
    QWidget* section = widgets->agentsSource().section(&host);
    host.resize(600, 800);
    host.show();
    const auto offer = [&] { return section->findChild<RuleSuggestionCard*>(); };
    ASSERT_TRUE(test::waitUntil([&] { return offer() != nullptr; }));
    EXPECT_TRUE(offer()->summaryText().contains(QStringLiteral("npm"))) << offer()->summaryText().toStdString();
    offer()->decline();
    EXPECT_FALSE(model->ruleSuggestion().has_value());
    EXPECT_TRUE(test::waitUntil([&] { return offer() == nullptr; }));
}

}  // namespace
}  // namespace corvane
