/*
 * Follows an agent's connection from its settings row down to the files on disk. A refresh reads
 * the rows, and toggle acts on the status of the row it is given: it stages the hook tool and
 * writes the agent's configuration, or undoes both. The model reports through a Qt signal and two
 * callbacks, which the fixture records. Refusals and failures must leave an error on the row where
 * one applies, no files and no recorded connection.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "CorvaneApp/Settings/Pages/General/LoginItemRules/LaunchAtLogin.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Holds the arguments of one onAgentConnection call in their order, so a test can compare whole
// sequences of events.
struct Connection {
    AgentKind kind;
    bool connected;
    bool inSetup;
    bool operator==(const Connection&) const = default;
};

// The real installers under a temporary home; the hook tool beside a stand-in executable.
class SettingsAgentsTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        app = home.root() / "app";
        test::writeFile(app / "Corvane", "#!/bin/sh\n");
        test::writeFile(app / "corvane-hook", "#!/bin/sh\nexit 0\n");
        model.setHookTool({app / "Corvane", home.root() / ".corvane/bin/corvane-hook"});
        // Both agents' programs are on this computer, where their installers put them.
        for (const char* program : {"claude", "codex"}) {
            test::writeFile(home.root() / ".local/bin" / program, "#!/bin/sh\n");
            fs::permissions(home.root() / ".local/bin" / program, fs::perms::owner_all);
        }
        model.onAgentConnection = [this](AgentKind kind, bool connected, bool inSetup) {
            events.push_back({kind, connected, inSetup});
        };
        model.onHookStatusChange = [this] { ++statusChanges; };
    }

    // The reference points into the model's own list, which a re-read may replace. The tests
    // therefore look the row up again after each toggle instead of keeping it.
    const SettingsModel::AgentRow& row(AgentKind kind) const {
        for (const auto& agent : model.agents())
            if (agent.kind == kind) return agent;
        throw std::runtime_error("no row");
    }

    // Asks the separate corvane-setup program, so the connection is confirmed from what is on disk
    // rather than from the model's memory.
    std::string setupStatus(const std::string& agent) const {
        auto run = test::ChildProcess::run(test::buildBin() / "corvane-setup", {"status", "--agent", agent});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return run.out;
    }

    fs::path app;
    SettingsModel model;
    std::vector<Connection> events;
    int statusChanges = 0;
};

TEST_F(SettingsAgentsTest, RowsAreSortedByNameAndEachReadTellsTheObservers) {
    int told = 0;
    QObject::connect(&model, &SettingsModel::agentsChanged, [&] { ++told; });
    model.refresh();
    ASSERT_GE(model.agents().size(), 2u);
    // The comparison is strict, so two rows with the same name would fail as well.
    for (size_t i = 1; i < model.agents().size(); ++i) EXPECT_LT(model.agents()[i - 1].name, model.agents()[i].name);
    EXPECT_EQ(row(AgentKind::claudeCode).name, "Claude Code");
    EXPECT_TRUE(row(AgentKind::claudeCode).status.isNotInstalled());
    model.refresh();
    // Two refreshes give two notices on each channel, although nothing changed between them.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(statusChanges, 2);
}

TEST_F(SettingsAgentsTest, ConnectStagesTheToolPrivatelyInstallsAndCountsThenDisconnects) {
    model.refresh();
    // The flag marks a toggle made during setup and comes back as the third value of the event.
    model.toggle(row(AgentKind::claudeCode), true);
    fs::path staged = home.root() / ".corvane/bin/corvane-hook";
    ASSERT_TRUE(fs::exists(staged));
    // The tool is readable and executable for everyone by its own mode, but the 0700 folder around
    // it keeps other users out.
    EXPECT_EQ(test::modeOf(staged), 0755u);
    EXPECT_EQ(test::modeOf(staged.parent_path()), 0700u);
    EXPECT_TRUE(row(AgentKind::claudeCode).status.isInstalled());
    EXPECT_EQ(row(AgentKind::claudeCode).actionError, std::nullopt);
    // The agent's configuration has to name the staged copy, not the tool beside the app.
    EXPECT_NE(test::readFile(row(AgentKind::claudeCode).configPath).find(staged.string()), std::string::npos);
    EXPECT_EQ(events, (std::vector<Connection>{{AgentKind::claudeCode, true, true}}));
    EXPECT_NE(setupStatus("claude-code").find("Claude Code: installed"), std::string::npos);

    // The same call now disconnects, because the row it receives is installed.
    model.toggle(row(AgentKind::claudeCode), false);
    EXPECT_TRUE(row(AgentKind::claudeCode).status.isNotInstalled());
    EXPECT_EQ(events.back(), (Connection{AgentKind::claudeCode, false, false}));
    EXPECT_NE(setupStatus("claude-code").find("Claude Code: not installed"), std::string::npos);
}

TEST_F(SettingsAgentsTest, DisconnectUndoesTheConnectionInEveryState) {
    const fs::path staged = home.root() / ".corvane/bin/corvane-hook";
    const fs::path codex = home.root() / ".codex/config.toml";
    // A configuration that exists beforehand lets the test check that disconnecting gives back the
    // person's own text exactly.
    test::writeFile(codex, "model = \"o4-mini\"\n");
    model.refresh();
    model.toggle(row(AgentKind::codex), false);
    model.toggle(row(AgentKind::claudeCode), false);
    // Codex waits for the person to trust its hooks: the row needs a hand, and is still Corvane's.
    ASSERT_TRUE(row(AgentKind::codex).status.awaitsTrust());
    ASSERT_TRUE(fs::exists(staged));

    // A row waiting for trust is already connected, so toggling it must disconnect rather than
    // install a second time.
    model.toggle(row(AgentKind::codex), false);
    EXPECT_TRUE(row(AgentKind::codex).status.isNotInstalled());
    EXPECT_EQ(test::readFile(codex), "model = \"o4-mini\"\n");
    EXPECT_TRUE(fs::exists(staged)) << "Claude Code still runs it";

    // Claude Code is the last agent using the staged tool, so this disconnect removes the tool
    // too. Its configuration file goes as well, whereas the Codex file, which was there before,
    // stays.
    model.toggle(row(AgentKind::claudeCode), false);
    EXPECT_TRUE(row(AgentKind::claudeCode).status.isNotInstalled());
    EXPECT_FALSE(fs::exists(row(AgentKind::claudeCode).configPath)) << "Corvane made that file";
    EXPECT_FALSE(fs::exists(staged));
}

TEST_F(SettingsAgentsTest, AnAgentThatIsNotHereIsNotConnectedAndItsFileStaysUnwritten) {
    // Removing the stub is not enough, since the computer running the test may have a real claude
    // on its PATH. PATH is pointed at a folder that doesn't exist. Codex can still be found
    // through its stub under the home folder.
    fs::remove(home.root() / ".local/bin/claude");
    ::setenv("PATH", (home.root() / "nothing-here").c_str(), 1);
    model.refresh();
    model.toggle(row(AgentKind::claudeCode), false);
    EXPECT_TRUE(row(AgentKind::claudeCode).status.isNotInstalled());
    EXPECT_EQ(row(AgentKind::claudeCode).actionError,
              "Claude Code isn't on this computer: there is no claude program to connect. Install it, then try again.");
    EXPECT_FALSE(fs::exists(row(AgentKind::claudeCode).configPath));
    // Nothing is staged either, so an absent agent leaves no trace of the attempt.
    EXPECT_FALSE(fs::exists(home.root() / ".corvane/bin/corvane-hook"));
    EXPECT_TRUE(events.empty());
    // Codex is here: it connects.
    model.toggle(row(AgentKind::codex), false);
    EXPECT_FALSE(row(AgentKind::codex).status.isNotInstalled());
}

TEST_F(SettingsAgentsTest, AMissingToolSaysSoOnTheRowAndCountsNothing) {
    // The source of the staging copy is gone, while the agent's program is still there, so the
    // sentence is about Corvane and not about Codex.
    fs::remove(app / "corvane-hook");
    model.refresh();
    model.toggle(row(AgentKind::codex), false);
    EXPECT_EQ(row(AgentKind::codex).actionError, "Part of Corvane is missing. Reinstall it, then try again.");
    EXPECT_TRUE(row(AgentKind::codex).status.isNotInstalled());
    EXPECT_TRUE(events.empty());
    // The next read clears the sentence.
    model.refresh();
    EXPECT_EQ(row(AgentKind::codex).actionError, std::nullopt);
}

TEST_F(SettingsAgentsTest, AToolThatCannotBeStagedIsNamedInTheRowsSentence) {
    // A file where the tool's folder should be: staging cannot make it.
    test::writeFile(home.root() / ".corvane/bin", "in the way");
    model.refresh();
    model.toggle(row(AgentKind::claudeCode), false);
    // Stops the test here if there is no error, because the next lines dereference the optional.
    ASSERT_TRUE(row(AgentKind::claudeCode).actionError);
    // rfind from position 0 tests for a prefix. The reason that follows is left open and printed
    // on failure.
    EXPECT_EQ(row(AgentKind::claudeCode).actionError->rfind("Claude Code couldn't be connected. ", 0), 0u)
        << *row(AgentKind::claudeCode).actionError;
    EXPECT_TRUE(events.empty());
}

TEST_F(SettingsAgentsTest, AConflictIsNeverChangedAndAPreviewChangesNothing) {
    model.refresh();
    // A changed copy is enough to set up the conflict, since toggle goes by the row it is handed.
    // The model's own row still says not installed.
    SettingsModel::AgentRow conflicted = row(AgentKind::claudeCode);
    conflicted.status = HookInstallStatus::conflict("someone else's hook");
    int before = statusChanges;
    model.toggle(conflicted, false);
    EXPECT_EQ(statusChanges, before);  // no re-read
    EXPECT_FALSE(fs::exists(home.root() / ".corvane/bin/corvane-hook"));

    SettingsModel preview;
    // The preview gets a working tool path, so the missing file below shows that preview mode held
    // the toggle back, not a lack of anything to stage.
    preview.setHookTool({app / "Corvane", home.root() / ".corvane/bin/corvane-hook"});
    preview.setPreview({SettingsModel::AgentRow{AgentKind::codex, "Codex", "/nowhere", {}, std::nullopt}});
    // A refresh must keep the one row set by hand instead of reading the real agents.
    preview.refresh();
    ASSERT_EQ(preview.agents().size(), 1u);
    preview.toggle(preview.agents().front(), false);
    preview.setLaunchAtLogin(true);
    EXPECT_FALSE(fs::exists(home.root() / ".corvane/bin/corvane-hook"));
    EXPECT_FALSE(fs::exists(LaunchAtLogin::entryPath()));
    EXPECT_FALSE(preview.launchAtLogin());
}

TEST_F(SettingsAgentsTest, TheLoginItemIsTheAutostartEntry) {
    model.setLaunchAtLogin(true);
    EXPECT_TRUE(model.launchAtLogin());
    EXPECT_TRUE(fs::exists(LaunchAtLogin::entryPath()));
    // The note stays empty when the entry could be written.
    EXPECT_EQ(model.launchAtLoginNote(), std::nullopt);
    model.setLaunchAtLogin(false);
    EXPECT_FALSE(model.launchAtLogin());
    EXPECT_FALSE(fs::exists(LaunchAtLogin::entryPath()));
}

}  // namespace
}  // namespace corvane
