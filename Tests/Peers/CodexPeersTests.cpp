// The real Codex, as it ships at the pinned version, with the hooks the real corvane-setup
// writes: it runs new hooks only once the person trusts them on its own review screen.
#include <algorithm>
#include <chrono>

#include "PeersFixture.hpp"
#include "Support/Peers/TmuxTerminal.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CodexPeersTest : public PeersTest {
protected:
    void SetUp() override {
        PeersTest::SetUp();
        if (HasFatalFailure()) return;
        // Codex asks about a folder's trust, and then about the hooks, only in a repository.
        const ChildRun init = ChildProcess::run("git", {"init", "-q", project.string()});
        ASSERT_EQ(init.exitStatus, 0) << init.err;
        startModel("ls");
        PeerAgents::writeCodexConfig(home.root(), model.baseUrl());
    }

    std::string status() { return setup({"status", "--agent", "codex"}).out; }

    // Codex's own screen in a terminal, up to its prompt; what it showed on the way is kept.
    void openCodex(TmuxTerminal& terminal, const std::string& name) {
        ASSERT_TRUE(
            terminal.start(home.root() / (name + ".sock"), project, codexEnvironment(), {PeerAgents::codex().string()}))
            << terminal.why();
    }

    // `codex exec` with `prompt`, to its end; with `calls`, its connect() calls are traced there.
    ChildRun exec(const std::string& prompt, const std::optional<fs::path>& calls = std::nullopt) {
        std::vector<std::string> arguments{"exec", prompt};
        fs::path program = PeerAgents::codex();
        if (calls) {
            arguments.insert(arguments.begin(),
                             {"-f", "-qq", "-e", "trace=connect", "-o", calls->string(), program.string()});
            program = "/usr/bin/strace";
        }
        return ChildProcess::run(program, arguments,
                                 {.environment = codexEnvironment(), .emptyEnvironment = true, .folder = project},
                                 patience(60s));
    }

    std::string sessionCache() const { return readFile(home.root() / ".local/share/Corvane/sessions.json"); }
};

TEST_F(CodexPeersTest, TheHooksRunOnceTrustedAndStayTrustedAcrossAReinstallAndARestart) {
    const ChildRun installed = setup({"install", "--agent", "codex"});
    ASSERT_EQ(installed.exitStatus, 0) << installed.out << installed.err;
    EXPECT_NE(installed.out.find("Codex runs these hooks only after you trust them"), std::string::npos)
        << installed.out;
    EXPECT_NE(status().find("hooks wait for you to trust them in Codex"), std::string::npos) << status();
    startCorvane();

    // The trust step, on Codex's own screens: the folder, then the hooks.
    {
        TmuxTerminal terminal;
        openCodex(terminal, "tmux-trust");
        std::string screen;
        ASSERT_TRUE(terminal.waitForText("Trust this folder?", 30s, &screen)) << screen;
        ASSERT_TRUE(terminal.answer({"Enter"}, "Trust this folder?", "Trust all and continue", 30s, &screen)) << screen;
        EXPECT_NE(screen.find("Hooks need review"), std::string::npos) << screen;
        ASSERT_TRUE(terminal.answer({"Down"}, "› 1. Review hooks", "› 2. Trust all and continue", 30s, &screen))
            << screen;
        ASSERT_TRUE(terminal.answer({"Enter"}, "› 2. Trust all and continue", "Ask Codex to do anything", 30s, &screen))
            << screen;
    }
    EXPECT_NE(status().find("Codex: installed"), std::string::npos) << status();

    const fs::path calls = home.root() / "connect.log";
    const ChildRun first = exec("list the files", calls);
    EXPECT_EQ(first.exitStatus, 0) << first.err;
    // It got through to loopback only; what it tried elsewhere (its name server) found no way out.
    const auto opened = connections(calls);
    EXPECT_TRUE(std::any_of(opened.begin(), opened.end(), [](const Connection& c) { return c.reached; }))
        << readFile(calls);
    for (const auto& connection : opened)
        EXPECT_TRUE(isLoopback(connection.address) || !connection.reached) << connection.address;
    EXPECT_TRUE(model.sawPrompt("list the files"));
    ASSERT_EQ(model.toolResults().size(), 1u);
    // The hooks reached Corvane: the session and its prompt are in the island's agents tab.
    ASSERT_TRUE(waitUntil([&] { return sessionCache().find("list the files") != std::string::npos; }, 10s))
        << sessionCache();
    const std::string listed = readAgentsTab("list the files", "peers-codex-agents");
    EXPECT_NE(listed.find("list the files"), std::string::npos) << listed;

    // A second install and a restart of Corvane keep the person's trust.
    const ChildRun again = setup({"install", "--agent", "codex"});
    ASSERT_EQ(again.exitStatus, 0) << again.out << again.err;
    EXPECT_EQ(again.out.find("only after you trust them"), std::string::npos) << again.out;
    EXPECT_NE(status().find("Codex: installed"), std::string::npos) << status();
    stopCorvane();
    startCorvane();
    {
        TmuxTerminal terminal;
        openCodex(terminal, "tmux-again");
        std::string screen;
        ASSERT_TRUE(terminal.waitForText("Ask Codex to do anything", 30s, &screen)) << screen;
        EXPECT_EQ(screen.find("Hooks need review"), std::string::npos) << screen;
    }
    const ChildRun second = exec("count the files");
    EXPECT_EQ(second.exitStatus, 0) << second.err;
    EXPECT_TRUE(waitUntil([&] { return sessionCache().find("count the files") != std::string::npos; }, 10s))
        << sessionCache();
}

}  // namespace
}  // namespace corvane::test
