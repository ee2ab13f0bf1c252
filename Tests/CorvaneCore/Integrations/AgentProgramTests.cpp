/*
 * Checks how AgentProgram decides that an agent is present: through a runnable file in a PATH
 * folder or in .local/bin under the home folder, or through the folder that holds the agent's
 * config. The tests build these files and folders under the isolated home root. found takes PATH
 * and home as arguments, while onThisComputer gets just a kind and a config path, so its test sets
 * the PATH variable beforehand.
 */
#include <gtest/gtest.h>

#include "Integrations/AgentProgram.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class AgentProgramTests : public test::IsolatedTest {
protected:
    void place(const fs::path& file, fs::perms perms) {
        test::writeFile(file, "#!/bin/sh\n");
        fs::permissions(file, perms);
    }
};

TEST_F(AgentProgramTests, FindsTheAgentsProgramOnThePathOrWhereItsInstallerPutsIt) {
    const fs::path root = home.root();
    place(root / "usr/bin/claude", fs::perms::owner_all);
    place(root / "plain/codex", fs::perms::owner_read | fs::perms::owner_write);
    // Folders normally carry execute bits, so a check of permission bits alone would take this one
    // for the program.
    fs::create_directories(root / "folder/claude");
    place(root / ".local/bin/codex", fs::perms::owner_all);
    struct Case {
        const char* name;
        AgentKind kind;
        std::optional<std::string> path;
        // Empty in the row for plain/codex, because root/.local/bin holds a runnable codex that
        // would hide the result.
        fs::path home;
        bool found;
    };
    const std::string usrBin = (root / "usr/bin").string();
    const Case cases[] = {
        {"on the PATH", AgentKind::claudeCode, "/nowhere:" + usrBin, {}, true},
        {"not on the PATH", AgentKind::claudeCode, "/nowhere", {}, false},
        {"no PATH at all", AgentKind::claudeCode, std::nullopt, {}, false},
        {"a file that cannot run", AgentKind::codex, (root / "plain").string(), {}, false},
        {"a folder of that name", AgentKind::claudeCode, (root / "folder").string(), {}, false},
        {"relative entries say nothing", AgentKind::claudeCode, "usr/bin::", {}, false},
        {"in ~/.local/bin", AgentKind::codex, "/nowhere", root, true},
        {"other kinds have no program", AgentKind::cursor, usrBin, root, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentProgram::found(c.kind, c.path, c.home), c.found);
    }
}

TEST_F(AgentProgramTests, AnAgentsOwnFolderSaysItIsHere) {
    ::setenv("PATH", (home.root() / "nothing").c_str(), 1);
    const fs::path config = home.root() / ".claude" / "settings.json";
    EXPECT_FALSE(AgentProgram::onThisComputer(AgentKind::claudeCode, config));
    // The folder alone changes the answer; settings.json itself is not created.
    fs::create_directories(config.parent_path());
    EXPECT_TRUE(AgentProgram::onThisComputer(AgentKind::claudeCode, config));
    // No .codex folder exists, so here the program in .local/bin gives the answer.
    place(home.root() / ".local/bin/codex", fs::perms::owner_all);
    EXPECT_TRUE(AgentProgram::onThisComputer(AgentKind::codex, home.root() / ".codex" / "config.toml"));
}

}  // namespace
}  // namespace corvane
