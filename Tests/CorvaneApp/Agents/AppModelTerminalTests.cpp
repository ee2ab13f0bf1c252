#include "AppModelTestSupport.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "SessionTexts/SessionCardText.hpp"
#include "Support/HookRunner.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// A terminal service that answers with the trouble it is given and remembers what it was asked.
struct FakeTerminals {
    std::optional<TerminalTrouble> trouble;
    std::vector<std::string> jumpedTo;
    std::vector<std::optional<std::string>> prompts;

    AppModelEnvironment::TerminalJumper jumper() {
        AppModelEnvironment::TerminalJumper made;
        made.jump = [this](const AgentSession& session, AppModelEnvironment::Completion done) {
            jumpedTo.push_back(session.id);
            auto answer = trouble;
            std::thread([done, answer] { done(answer); }).detach();  // from another thread, as the service does
        };
        made.openTerminalRunningClaude = [this](const std::optional<std::string>& prompt,
                                                AppModelEnvironment::Completion done) {
            prompts.push_back(prompt);
            auto answer = trouble;
            std::thread([done, answer] { done(answer); }).detach();
        };
        return made;
    }
};

}  // namespace

class AppModelTerminalTest : public AppModelTest {
protected:
    void SetUp() override {
        AppModelTest::SetUp();
        auto made = environment();
        made.terminals = terminals.jumper();
        startModel(std::move(made));
        QObject::connect(model.get(), &AppModel::navigatedAway, [this] { ++navigations; });
        QObject::connect(model.get(), &AppModel::terminalTroubleChanged, [this] { ++troubleSignals; });
    }

    FakeTerminals terminals;
    int navigations = 0;
    int troubleSignals = 0;
};

TEST_F(AppModelTerminalTest, AFailedJumpKeepsItsTroubleAndASuccessfulOneClearsIt) {
    AgentSession target;
    target.id = "s1";
    terminals.trouble = TerminalTrouble::notAllowed("iTerm");
    model->jump(target);
    ASSERT_TRUE(waitUntil([&] { return model->terminalTrouble().has_value(); }));
    EXPECT_EQ(*model->terminalTrouble(), TerminalTrouble::notAllowed("iTerm"));
    EXPECT_EQ(navigations, 0);
    EXPECT_EQ(troubleSignals, 1);

    terminals.trouble = std::nullopt;
    model->jump(target);
    ASSERT_TRUE(waitUntil([&] { return navigations == 1; }));
    EXPECT_FALSE(model->terminalTrouble().has_value());
    EXPECT_EQ(troubleSignals, 2);
    EXPECT_EQ(terminals.jumpedTo, (std::vector<std::string>{"s1", "s1"}));
}

TEST_F(AppModelTerminalTest, TheSameTroubleTwiceTellsObserversOnce) {
    model->setTerminalTrouble(TerminalTrouble::didNotOpen("Terminal"));
    model->setTerminalTrouble(TerminalTrouble::didNotOpen("Terminal"));
    EXPECT_EQ(troubleSignals, 1);
    model->setTerminalTrouble(TerminalTrouble::notAllowed("Terminal"));
    EXPECT_EQ(troubleSignals, 2);
    model->setTerminalTrouble(std::nullopt);
    model->setTerminalTrouble(std::nullopt);
    EXPECT_EQ(troubleSignals, 3);
}

TEST_F(AppModelTerminalTest, AQuickPromptIsTrimmedAndABlankOneDoesNothing) {
    model->setTerminalTrouble(TerminalTrouble::didNotOpen("xterm"));
    std::optional<bool> result;
    model->submitQuickPrompt(" \n\t ", [&](bool opened) { result = opened; });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_TRUE(terminals.prompts.empty());
    EXPECT_TRUE(model->terminalTrouble().has_value());  // an earlier trouble stays

    result.reset();
    model->submitQuickPrompt("  fix the tests\n", [&](bool opened) { result = opened; });
    EXPECT_FALSE(model->terminalTrouble().has_value());  // cleared before the terminal opens
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    ASSERT_EQ(terminals.prompts.size(), 1u);
    EXPECT_EQ(terminals.prompts[0], "fix the tests");
    EXPECT_EQ(navigations, 1);

    terminals.trouble = TerminalTrouble::didNotOpen("xterm");
    result.reset();
    model->submitQuickPrompt("again", [&](bool opened) { result = opened; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(model->terminalTrouble(), TerminalTrouble::didNotOpen("xterm"));
    EXPECT_EQ(navigations, 1);
}

TEST_F(AppModelTerminalTest, StartingASessionOpensATerminalWithoutAPrompt) {
    model->startClaudeSession();
    ASSERT_TRUE(waitUntil([&] { return navigations == 1; }));
    ASSERT_EQ(terminals.prompts.size(), 1u);
    EXPECT_EQ(terminals.prompts[0], std::nullopt);
}

TEST(AppModelDemoTimeoutTest, ReadFromTheEnvironmentEachTime) {
    TemporaryHome home;
    EXPECT_EQ(LaunchOptions::demoGateSeconds(), 90);
    home.setEnv("CORVANE_DEMO_GATE_SECONDS", "5");
    EXPECT_EQ(LaunchOptions::demoGateSeconds(), 5);
    home.setEnv("CORVANE_DEMO_GATE_SECONDS", "soon");
    EXPECT_EQ(LaunchOptions::demoGateSeconds(), 90);
}

// Claude Code in its automatic mode, when it cannot decide, asks in its own terminal and only
// tells so through its notifications. The real hook tool carries the captured calls, byte for
// byte, to the model: the session waits in its terminal as a request of an agent that does not
// gate, until its next event.
TEST_F(AppModelTerminalTest, AnAutoModePermissionPromptWaitsInTheTerminalUntilTheNextEvent) {
    startModel();
    const std::filesystem::path calls =
        std::filesystem::path(CORVANE_AGENTS_FIXTURES) / "claude-code" / "auto-mode-asks-in-terminal";
    const std::string id = "7c544c54-72bc-4a90-ac97-9ece04236a9e";
    const std::filesystem::path folder = home.root() / "project";
    std::filesystem::create_directories(folder);
    const auto hook = [&](const std::string& file) {
        const std::string event = file.substr(4, file.size() - 4 - 5);
        ChildProcess run = HookRun::start(event, readFile(calls / file), folder);
        EXPECT_EQ(run.finish(std::chrono::seconds(10)).exitStatus, 0) << file;
    };
    // Calls made back to back within a millisecond may reach the model in another order than they
    // were made (the hook tool does not wait for the model to take a call that asks for no answer);
    // the agent makes them seconds apart. Each is seen taken in before the next, as at its pace.
    hook("001-SessionStart.json");
    ASSERT_TRUE(waitUntil([&] { return hasSession(id); }));
    hook("003-UserPromptSubmit.json");
    ASSERT_TRUE(waitUntil([&] { return session(id).lastPrompt.has_value(); }));
    hook("004-PreToolUse.json");
    ASSERT_TRUE(waitUntil([&] { return session(id).lastSummary.starts_with("Running"); })) << session(id).lastSummary;
    hook("005-Notification.json");
    ASSERT_TRUE(waitUntil([&] {
        return hasSession(id) && session(id).lastSummary.starts_with("Auto mode can't check actions");
    })) << (hasSession(id) ? session(id).lastSummary : "no session");
    EXPECT_EQ(session(id).status, SessionStatus::running);
    EXPECT_EQ(model->state().attentionCount(), 0);

    hook("006-Notification.json");
    ASSERT_TRUE(waitUntil([&] { return session(id).status == SessionStatus::waitingQuestion; }));
    EXPECT_EQ(model->state().attentionCount(), 1);
    const auto ask = SessionCardText::terminalAsk(session(id));
    ASSERT_TRUE(ask.has_value());
    EXPECT_EQ(ask->subject, "Claude needs your permission");
    EXPECT_TRUE(ask->heading.starts_with("Claude Code is asking in")) << ask->heading;
    EXPECT_EQ(SessionCardText::answerThere(), "Corvane can't answer this one for it. Answer it in the terminal.");

    // The session's next call ends the wait: here the agent trying its tool again.
    hook("004-PreToolUse.json");
    ASSERT_TRUE(waitUntil([&] { return session(id).status == SessionStatus::running; }));
    EXPECT_EQ(session(id).pendingQuestion, std::nullopt);
    EXPECT_EQ(model->state().attentionCount(), 0);

    // Asked again, and then the agent's session ends.
    hook("006-Notification.json");
    ASSERT_TRUE(waitUntil([&] { return session(id).status == SessionStatus::waitingQuestion; }));
    hook("008-SessionEnd.json");
    ASSERT_TRUE(waitUntil([&] { return session(id).status == SessionStatus::done; }));
    EXPECT_EQ(session(id).pendingQuestion, std::nullopt);
    EXPECT_EQ(model->state().attentionCount(), 0);
}
