// The real Claude Code, as it ships at the pinned version, against the real corvane-setup,
// corvane-hook and Corvane, offline: its model is the loopback mock, which asks for one Bash
// command. Nothing the agent prints counts as a result: the checks read the mock's record, the
// files and the island.
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "PeersFixture.hpp"
#include "Support/Peers/TmuxTerminal.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ClaudeCodePeersTest : public PeersTest {
protected:
    void SetUp() override {
        PeersTest::SetUp();
        if (HasFatalFailure()) return;
        const ChildRun installed = setup({"install"});
        ASSERT_EQ(installed.exitStatus, 0) << installed.out << installed.err;
    }

    // `claude -p` in its default permission mode, in the project, started under `wrapper` (its
    // program and arguments) when one is given; it runs on while the test answers in the island.
    ChildProcess startPrint(const std::string& prompt, std::vector<std::string> wrapper = {}) {
        std::vector<std::string> arguments{PeerAgents::claude().string(), "-p", prompt, "--permission-mode", "default"};
        arguments.insert(arguments.begin(), wrapper.begin(), wrapper.end());
        const std::string program = arguments.front();
        arguments.erase(arguments.begin());
        return ChildProcess::start(program, arguments,
                                   {.environment = claudeEnvironment(),
                                    .emptyEnvironment = true,
                                    .folder = project,
                                    .errors = ChildOutput::inherit});
    }

    nlohmann::json gateRecords() const {
        const auto log =
            nlohmann::json::parse(readFile(home.root() / ".local/share/Corvane/gates.json"), nullptr, false);
        return log.is_object() && log.contains("records") ? log["records"] : nlohmann::json::array();
    }
};

TEST_F(ClaudeCodePeersTest, ApproveInTheIslandRunsTheCommand) {
    const fs::path marker = outside / "approved";
    startModel("touch " + marker.string());
    startCorvane();
    auto claude = startPrint("Run the scripted command");
    answerGateCard(0, "peers-claude-approve.png");
    const ChildRun run = claude.finish(patience(60s));
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_TRUE(fs::exists(marker));
    const auto results = model.toolResults();
    ASSERT_EQ(results.size(), 1u) << model.requests().size() << " requests";
    EXPECT_FALSE(results[0].error) << results[0].text;
    // The request settled: the island lets go.
    EXPECT_TRUE(waitUntil([&] { return applyReaches("sticky=false", 1); }, 5s));
}

// In the default mode the island's gate comes before Claude Code's own rules: even a command the
// project's Claude settings allow waits for the person, and their Deny holds.
TEST_F(ClaudeCodePeersTest, DenyInTheIslandKeepsTheCommandFromRunningAndTellsTheModelWhy) {
    // Inside the project, where such a rule lets Claude Code run it without asking.
    const fs::path marker = project / "denied";
    const std::string command = "touch denied";
    writeFile(project / ".claude/settings.local.json",
              nlohmann::json{{"permissions", {{"allow", {"Bash(" + command + ")"}}}}}.dump());
    startModel(command);
    startCorvane();
    auto claude = startPrint("Run the scripted command");
    answerGateCard(1, "peers-claude-deny.png");
    const ChildRun run = claude.finish(patience(60s));
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_FALSE(fs::exists(marker));
    const auto results = model.toolResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].error);
    EXPECT_NE(results[0].text.find("Denied from Corvane"), std::string::npos) << results[0].text;
}

TEST_F(ClaudeCodePeersTest, AlwaysInTheIslandLetsThePolicySettleTheNextIdenticalRequest) {
    const fs::path log = outside / "always.log";
    // The turn asks for the same command twice.
    startModel("echo ran >> " + log.string(), 2);
    startCorvane();
    auto claude = startPrint("Run the scripted command twice");
    answerGateCard(2, "peers-claude-always.png");
    const ChildRun run = claude.finish(patience(60s));
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_EQ(readFile(log), "ran\nran\n");
    const auto results = model.toolResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].error) << results[0].text;
    EXPECT_FALSE(results[1].error) << results[1].text;
    // The policy settled the second one: its gate record says so, and the island opened only once.
    ASSERT_TRUE(waitUntil([&] { return gateRecords().size() == 2; }, 5s)) << gateRecords().dump();
    std::map<std::string, double> decided;  // outcome → when
    for (const auto& record : gateRecords()) decided[record["outcome"]] = record["decidedAt"];
    ASSERT_TRUE(decided.contains("alwaysAllowed") && decided.contains("autoAllowed")) << gateRecords().dump();
    EXPECT_LT(decided["alwaysAllowed"], decided["autoAllowed"]);
    const auto all = applies();
    // Openings, not the recomputes of an island already open.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& line) {
                                return line.find("→ expanded") != std::string::npos &&
                                       line.find("(was expanded)") == std::string::npos;
                            }),
              1)
        << readFile(home.root() / ".local/share/Corvane/hover.log");
}

TEST_F(ClaudeCodePeersTest, APolicyDenyRuleReachesTheModelAndTheCommandNeverRuns) {
    const fs::path marker = outside / "ruled-out";
    const std::string command = "touch " + marker.string();
    writeFile(home.root() / ".corvane/policy.yaml", "version: 1\ndeny:\n  - Bash(" + command + ")\n");
    startModel(command);
    startCorvane();
    // Every connection the agent opens is traced: only loopback may show.
    const fs::path calls = home.root() / "connect.log";
    const ChildRun run = startPrint("Run the scripted command",
                                    {"/usr/bin/strace", "-f", "-qq", "-e", "trace=connect", "-o", calls.string()})
                             .finish(patience(60s));
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_FALSE(fs::exists(marker));
    const auto results = model.toolResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].error);
    EXPECT_NE(results[0].text.find("Denied by Corvane policy rule Bash(" + command + ")"), std::string::npos)
        << results[0].text;
    EXPECT_FALSE(applyReaches("→ expanded")) << readFile(home.root() / ".local/share/Corvane/hover.log");
    const auto opened = connections(calls);
    EXPECT_FALSE(opened.empty()) << readFile(calls);
    for (const auto& connection : opened) EXPECT_TRUE(isLoopback(connection.address)) << connection.address;
}

// Interactive Claude Code in its own default mode (auto) cannot have the mock check an action, so it
// asks in its terminal and tells only through its notifications.
TEST_F(ClaudeCodePeersTest, WhileItAsksInItsTerminalTheIslandShowsTheSessionWaiting) {
    const fs::path marker = outside / "asked";
    startModel("touch " + marker.string());
    startCorvane();
    PeerAgents::settleClaudeFirstRun(home.root(), project);
    TmuxTerminal terminal;
    ASSERT_TRUE(
        terminal.start(home.root() / "tmux.sock", project, claudeEnvironment(), {PeerAgents::claude().string()}))
        << terminal.why();
    std::string screen;
    ASSERT_TRUE(terminal.waitForText("auto mode on", 20s, &screen)) << screen;
    terminal.send({"-l", "Run the scripted command"});
    terminal.send({"Enter"});
    // It first offers to stay in auto mode and approve each action by hand; the person stays.
    ASSERT_TRUE(terminal.waitForText("enter to stay in auto mode", 20s, &screen)) << screen;
    ASSERT_TRUE(terminal.answer({"Enter"}, "enter to stay in auto mode", "Do you want to proceed?", 30s, &screen))
        << screen;
    ASSERT_TRUE(waitUntil([&] { return applyReaches("sticky=true"); }, 10s))
        << readFile(home.root() / ".local/share/Corvane/hover.log");
    settledShot("peers-claude-asks-in-terminal.png");
    const std::size_t waiting = applies().size();
    EXPECT_FALSE(fs::exists(marker));

    // The person answers in the terminal: Yes.
    terminal.send({"Down"});
    terminal.send({"Enter"});
    ASSERT_TRUE(waitUntil([&] { return fs::exists(marker); }, 20s)) << terminal.screen();
    EXPECT_TRUE(waitUntil([&] { return applyReaches("sticky=false", waiting); }, 10s))
        << readFile(home.root() / ".local/share/Corvane/hover.log");
    // The tool's result reaches the model after the command has run.
    ASSERT_TRUE(waitUntil([&] { return !model.toolResults().empty(); }, 10s)) << terminal.screen();
    EXPECT_FALSE(model.toolResults()[0].error) << model.toolResults()[0].text;
}

}  // namespace
}  // namespace corvane::test
