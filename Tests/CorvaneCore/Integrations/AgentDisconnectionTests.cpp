/*
 * Agents are connected by writing into their config files and then disconnected, and the files
 * must end up as they were before. Installing keeps a copy beside each config, named with the
 * suffix ".corvane.bak", and disconnecting uses it to bring back the exact bytes. The agents share
 * one staged hook tool, which may be deleted only when no remaining config uses it. The tests
 * therefore disconnect in both orders and look at the tool after each step.
 */
#include <gtest/gtest.h>

#include "Integrations/AgentDisconnection.hpp"
#include "Integrations/ClaudeHookInstaller.hpp"
#include "Integrations/ClaudeStatusLineInstaller.hpp"
#include "Integrations/CodexHookInstaller.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The person's own files, written by hand: their own indentation and key order, a status line of
// their own, and a TOML file without a final newline.
const std::string kPersonsClaude =
    "{\n"
    "    \"model\": \"opus\",\n"
    "    \"statusLine\": {\"type\": \"command\", \"command\": \"~/bin/my-status --short\"},\n"
    "    \"env\": {\"FOO\": \"1\"},\n"
    "    \"permissions\": {\"allow\": [\"Bash(ls:*)\"]}\n"
    "}\n";
const std::string kPersonsCodex = "model = \"o4-mini\"\n\n[tui]\nnotifications = true";

class AgentDisconnectionTests : public test::IsolatedTest {
protected:
    // These initialisers read home, which belongs to the base class and is therefore constructed
    // first. The staged path is the one every install below writes into a config.
    fs::path claude = home.root() / ".claude" / "settings.json";
    fs::path codex = home.root() / ".codex" / "config.toml";
    fs::path staged = home.root() / ".corvane" / "bin" / "corvane-hook";
    AgentRegistry registry = AgentRegistry::builtIn();

    void stage() {
        fs::create_directories(staged.parent_path());
        test::writeFile(staged, "#!/bin/sh\n");
    }
    // Both installers write to the same settings.json, so the second meets a file the first has
    // already changed. It must not replace the backup with that intermediate text.
    void connectClaude() {
        ClaudeHookInstaller().install(staged.string());
        ClaudeStatusLineInstaller().install(staged.string());
    }
    void connectCodex() { CodexHookInstaller().install(staged.string()); }
    // The whole registry goes along with the one integration, because whether the staged tool can
    // go depends on the other agents as well.
    void disconnect(AgentKind kind) { AgentDisconnection::disconnect(*registry.integration(kind), registry, staged); }
};

TEST_F(AgentDisconnectionTests, ThePersonsFilesComeBackByteForByte) {
    fs::create_directories(claude.parent_path());
    fs::create_directories(codex.parent_path());
    test::writeFile(claude, kPersonsClaude);
    test::writeFile(codex, kPersonsCodex);
    stage();
    connectClaude();
    connectCodex();
    // Makes sure that installing changed the file, or the comparison after disconnecting would
    // pass without anything having been restored.
    ASSERT_NE(test::readFile(claude), kPersonsClaude);
    ASSERT_NE(test::readFile(claude).find("--chain-b64"), std::string::npos);
    ASSERT_TRUE(AgentDisconnection::hookToolInUse(registry));
    // The backups hold what the person had, not a step in between.
    EXPECT_EQ(test::readFile(fs::path(claude.string() + ".corvane.bak")), kPersonsClaude);
    EXPECT_EQ(test::readFile(fs::path(codex.string() + ".corvane.bak")), kPersonsCodex);

    // Claude Code goes first while Codex is still connected, so only the second disconnection may
    // remove the tool.
    disconnect(AgentKind::claudeCode);
    EXPECT_EQ(test::readFile(claude), kPersonsClaude);
    EXPECT_TRUE(fs::exists(staged)) << "Codex still runs the staged tool";

    // Codex's hooks wait for trust here: they are disconnected all the same.
    ASSERT_TRUE(CodexHookInstaller().status().awaitsTrust());
    disconnect(AgentKind::codex);
    EXPECT_EQ(test::readFile(codex), kPersonsCodex);
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_FALSE(AgentDisconnection::hookToolInUse(registry));
}

// With no config beforehand there is nothing to back up, so disconnecting has to delete the files
// that installing created and not leave empty ones.
TEST_F(AgentDisconnectionTests, OnAFreshHomeNothingIsLeftBehind) {
    stage();
    connectClaude();
    connectCodex();
    EXPECT_FALSE(fs::exists(fs::path(claude.string() + ".corvane.bak"))) << "there was no file to back up";
    EXPECT_FALSE(fs::exists(fs::path(codex.string() + ".corvane.bak")));
    disconnect(AgentKind::codex);
    EXPECT_TRUE(fs::exists(staged)) << "Claude Code still runs the staged tool";
    disconnect(AgentKind::claudeCode);
    EXPECT_FALSE(fs::exists(claude));
    EXPECT_FALSE(fs::exists(codex));
    EXPECT_FALSE(fs::exists(staged));
}

// No Claude hooks are installed here. The status line command runs the same tool, so it alone has
// to count as use once Codex is gone.
TEST_F(AgentDisconnectionTests, AStatusLineAloneKeepsTheStagedTool) {
    stage();
    connectCodex();
    ClaudeStatusLineInstaller().install(staged.string());
    disconnect(AgentKind::codex);
    EXPECT_TRUE(fs::exists(staged));
    EXPECT_TRUE(AgentDisconnection::hookToolInUse(registry));
}

TEST_F(AgentDisconnectionTests, RestoringLeavesChangesThatAreNotCorvanes) {
    struct Case {
        const char* name;
        std::string before;
        std::string now;
        bool isJson;
        bool restored;
        std::string after;
    };
    // The backup replaces the config only if the two still mean the same: JSON is compared by
    // content, so layout does not matter, and in TOML extra newlines at the end are ignored. Any
    // other difference is a later edit and stays. The result tells whether something was done, so
    // a file that already matches its backup gives false.
    const Case cases[] = {
        {"same JSON, other layout", "{ \"a\": 1 }\n", "{\"a\":1}", true, true, "{ \"a\": 1 }\n"},
        {"the person changed a value since", "{ \"a\": 1 }\n", "{\"a\":2}", true, false, "{\"a\":2}"},
        {"same TOML but a final newline", "a = 1", "a = 1\n\n", false, true, "a = 1"},
        {"TOML with a new line of the person's", "a = 1", "a = 1\nb = 2\n", false, false, "a = 1\nb = 2\n"},
        {"already byte for byte", "a = 1", "a = 1", false, false, "a = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path config = home.root() / "config";
        // Each case overwrites both the config and its backup, so nothing carries over from the
        // case before.
        test::writeFile(config, c.now);
        test::writeFile(fs::path(config.string() + ".corvane.bak"), c.before);
        EXPECT_EQ(AgentDisconnection::restoreOriginal(config, c.isJson), c.restored);
        EXPECT_EQ(test::readFile(config), c.after);
    }
    // Without a backup a file is deleted only when it holds nothing.
    const fs::path lone = home.root() / "lone.json";
    test::writeFile(lone, "{\"kept\": true}");
    EXPECT_FALSE(AgentDisconnection::restoreOriginal(lone, true));
    EXPECT_TRUE(fs::exists(lone));
    // An empty JSON object counts as holding nothing, so the file is deleted and the call returns
    // true, unlike the file with a key above.
    test::writeFile(lone, "{}\n");
    EXPECT_TRUE(AgentDisconnection::restoreOriginal(lone, true));
    EXPECT_FALSE(fs::exists(lone));
}

}  // namespace
}  // namespace corvane
