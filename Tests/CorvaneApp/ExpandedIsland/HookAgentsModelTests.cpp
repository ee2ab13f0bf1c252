/*
 * Runs the model that connects agents against a temporary home, with real files in place of the
 * agent's own. Each test writes a settings file, builds the model from the shared registry, a
 * lookup for the hook tool and the path where the tool is staged, then calls installHooks and
 * compares the model's answers with what is on disk. One covers the way through to a connected
 * agent, the other a lookup that finds no tool.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/ExpandedIsland/HookAgentsModel.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

class HookAgentsModelTest : public test::IsolatedTest {
protected:
    std::filesystem::path claudeSettings() const { return home.root() / ".claude" / "settings.json"; }
    std::filesystem::path tool() const { return home.root() / "bin" / "corvane-hook"; }
    std::filesystem::path staged() const { return home.root() / ".corvane" / "bin" / "corvane-hook"; }
};

TEST_F(HookAgentsModelTest, AnAgentWithASettingsFileIsUnwiredUntilConnected) {
    test::writeFile(claudeSettings(), "{}");
    test::writeFile(tool(), "#!/bin/sh\n");
    HookAgentsModel model(
        AgentRegistry::shared(), [this] { return std::optional(tool()); }, staged());
    EXPECT_TRUE(model.connection().isNothingConnected());
    EXPECT_EQ(model.unwiredAgentNames(), std::vector<std::string>{"Claude Code"});

    // One install stages the tool and rewrites the settings, yet listeners should hear of it a
    // single time.
    int changes = 0;
    QObject::connect(&model, &AgentsAreaModel::changed, [&] { ++changes; });
    model.installHooks();
    EXPECT_EQ(model.installError(), std::nullopt);
    EXPECT_EQ(model.connection().connected, std::vector<std::string>{"Claude Code"});
    EXPECT_TRUE(model.unwiredAgentNames().empty());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(std::filesystem::exists(staged()));
    // The managed hooks are in the agent's own file and run the staged tool.
    EXPECT_NE(test::readFile(claudeSettings()).find(staged().string()), std::string::npos);
    // Only the agent found was connected.
    EXPECT_FALSE(std::filesystem::exists(home.root() / ".codex"));
}

TEST_F(HookAgentsModelTest, WithoutAHookToolConnectingReportsAndChangesNothing) {
    test::writeFile(claudeSettings(), "{}");
    HookAgentsModel model(
        AgentRegistry::shared(), [] { return std::optional<std::filesystem::path>(); }, staged());
    test::LogCapture log;
    model.installHooks();
    ASSERT_TRUE(model.installError().has_value());
    EXPECT_TRUE(model.connection().isNothingConnected());
    // Comparing the whole text also catches a rewrite that keeps the JSON equal but changes its
    // spacing.
    EXPECT_EQ(test::readFile(claudeSettings()), "{}");
    EXPECT_TRUE(log.contains("app", "connecting the agents failed"));
}

}  // namespace
}  // namespace corvane
