/*
 * Runs the hook as a child process against the test's model, answers its request through a card,
 * and compares what the process prints with the reply the agent expects. The order is the same in
 * each test: start the hook, wait until the session is pending, build the card, act on it, then
 * wait for the process to exit. The card can't be built earlier, since its request reaches the
 * model only once the hook has delivered it. Around that path the tests also check the gate log,
 * its file on disk and the project's policy file.
 */
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "GateCardTestSupport.hpp"
#include "Support/HookRunner.hpp"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// The real corvane-hook holds each gate; the card answers it; the hook prints what the agent reads.
class GateCardHookTest : public GateCardTest {
public:
    void SetUp() override {
        GateCardTest::SetUp();
        // The project folder lies under the test's own home and is created up front, so the cwd
        // sent in the hook's JSON is a real directory and a policy written there stays within the
        // test.
        project = home.root() / "project";
        std::filesystem::create_directories(project);
    }

    // Builds the JSON the agent would hand to the hook. The tool input is passed as given, so the
    // same helper serves shell commands and questions.
    std::string hookJson(const std::string& id, const std::string& event, nlohmann::json toolInput,
                         const std::string& tool = "Bash") const {
        nlohmann::json call{{"session_id", id},
                            {"tool_name", tool},
                            {"tool_input", toolInput},
                            {"hook_event_name", event},
                            {"cwd", project.string()}};
        // Claude Code asks through this event (rather than before the tool) in its modes that do
        // not stop at each tool.
        if (event == "PermissionRequest") call["permission_mode"] = "dontAsk";
        return call.dump();
    }

    // Uses find rather than indexing, since the session doesn't exist until the hook's request
    // arrives; an unknown session counts as not pending. This is polled by waitUntil.
    bool pending(const std::string& id) const {
        auto it = model->state().sessions.find(id);
        return it != model->state().sessions.end() && it->second.pendingPermission.has_value();
    }

    std::string gatesFile() const { return readFile(home.root() / "state" / "gates.json"); }

    // Returns null when no visible button has this accessible name, which lets a caller tell a
    // missing button from a present one.
    GateButton* button(QWidget& view, const QString& name) {
        for (auto* b : view.findChildren<GateButton*>())
            if (b->accessibleName() == name && b->isVisibleTo(&view)) return b;
        return nullptr;
    }

    std::filesystem::path project;
};

// Strips trailing line endings so the output can be compared exactly. A hook that prints nothing
// yields an empty string, which is what the Escape case expects.
std::string trimmedOutput(ChildProcess& hook) {
    std::string out = hook.output();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST_F(GateCardHookTest, EachAnswerLeavesAsTheReplyTheAgentExpects) {
    // Each case gives the event, the user's action, the exact reply and the outcome name to be
    // logged. The action receives the fixture as an argument because the lambdas capture nothing.
    struct Case {
        const char* name;
        std::string event;
        std::function<void(GateCardHookTest&, PermissionCardView&)> act;
        std::string printed;
        std::string record;
    };
    const Case cases[] = {
        {"Approve clicked", "PreToolUse",
         [](GateCardHookTest& t, PermissionCardView& view) {
             QTest::mouseClick(t.button(view, QStringLiteral("Approve")), Qt::LeftButton);
         },
         R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"allow","permissionDecisionReason":"Approved from Corvane"}})",
         "allowedOnce"},
        {"Ctrl+N", "PreToolUse", [](GateCardHookTest&, PermissionCardView& view) { key(&view, Qt::Key_N); },
         R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny","permissionDecisionReason":"Denied from Corvane"}})",
         "denied"},
        {"Escape", "PreToolUse",
         [](GateCardHookTest&, PermissionCardView& view) { key(&view, Qt::Key_Escape, Qt::NoModifier); }, "",
         "deferred"},
        {"Ctrl+Y on a permission request", "PermissionRequest",
         [](GateCardHookTest&, PermissionCardView& view) { key(&view, Qt::Key_Y); },
         R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})",
         "allowedOnce"},
    };
    // Numbers the sessions and, once incremented, also equals the number of records the log should
    // hold: after the first hook, "hook-0", it is 1.
    int round = 0;
    // Counts how often each outcome has been expected so far. "allowedOnce" occurs in the first
    // and last cases, so the last one must find two such records, not one.
    std::map<std::string, int> outcomes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "hook-" + std::to_string(round++);
        ChildProcess hook = HookRun::start(c.event, hookJson(id, c.event, {{"command", "make deploy"}}), project);
        // The hook needs time to start and connect, and the card reads the request from the model.
        // A timeout prints the hook's error output.
        ASSERT_TRUE(waitUntil([&] { return pending(id); }, 10s)) << hook.errors();
        // Declared inside the loop so each round gets a fresh window. It is activated before the
        // action because the shortcuts are sent as key events to the card.
        CardWindow window;
        PermissionCardView& view = card(id, 360, &window.widget);
        window.activate();
        c.act(*this, view);
        ASSERT_TRUE(waitUntil([&] { return hook.finished(); }, 10s));
        EXPECT_EQ(hook.exitCode(), 0);
        EXPECT_EQ(trimmedOutput(hook), c.printed);
        // The gate log gains the record, and its file names the outcome.
        ASSERT_TRUE(waitUntil([&] { return model->gateLog().records.size() == size_t(round); }, 5s));
        size_t matching = 0;
        // Adds a bool per record, giving the number of records with this outcome.
        for (const GateRecord& record : model->gateLog().records) matching += toString(record.outcome) == c.record;
        EXPECT_EQ(matching, size_t(++outcomes[c.record]));
        ASSERT_TRUE(waitUntil(
            [&] {
                // The error_code overload reports a missing file as false instead of throwing, so
                // the wait can go on until the file has been written.
                std::error_code error;
                return std::filesystem::exists(home.root() / "state" / "gates.json", error) &&
                       gatesFile().find(c.record) != std::string::npos;
            },
            5s));
    }
}

// Always writes the rule into the project's policy, and the same request then passes by that rule
// without a card.
TEST_F(GateCardHookTest, AlwaysWritesTheRuleAndTheNextRequestPassesByIt) {
    // The same JSON is used for both runs, so the only difference between them is the policy
    // written in between.
    const std::string json = hookJson("s1", "PreToolUse", {{"command", "make deploy"}});
    ChildProcess first = HookRun::start("PreToolUse", json, project);
    ASSERT_TRUE(waitUntil([&] { return pending("s1"); }, 10s));
    PermissionCardView& view = card("s1");
    GateButton* always = button(view, QStringLiteral("Always"));
    ASSERT_TRUE(always);
    // rfind with position 0 can match only at the start, so this tests for a prefix. The command
    // "make deploy" is widened to the rule "make *".
    EXPECT_EQ(shownTip(always->toolTip()).toStdString().rfind("Writes the rule Bash(make *) — ", 0), 0u)
        << shownTip(always->toolTip()).toStdString();
    QTest::mouseClick(always, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }, 10s));
    // Always also answers the request at hand: the waiting hook is allowed at once, besides the
    // rule being saved.
    EXPECT_NE(first.output().find(R"("permissionDecision":"allow")"), std::string::npos) << first.output();
    const auto policy = project / ".corvane" / "policy.yaml";
    ASSERT_TRUE(std::filesystem::exists(policy));
    EXPECT_NE(readFile(policy).find("Bash(make *)"), std::string::npos) << readFile(policy);

    // Nothing answers this second run. It can finish within the wait only if the rule in the
    // policy file decides it.
    ChildProcess second = HookRun::start("PreToolUse", json, project);
    ASSERT_TRUE(waitUntil([&] { return second.finished(); }, 10s));
    EXPECT_NE(second.output().find("Approved by Corvane policy rule"), std::string::npos) << second.output();
    EXPECT_FALSE(pending("s1"));
}

// A question answered with Ctrl+2: an allow whose updated input maps the question to the label.
TEST_F(GateCardHookTest, AQuestionAnsweredByNumberKey) {
    // The brace depth decides the JSON shape: a list whose entries are all string-led pairs
    // becomes an object, anything else an array. Here "questions" is an array of one object, and
    // "options" an array of two.
    nlohmann::json input = {{"questions",
                             {{{"question", "Which database?"},
                               {"header", "Database"},
                               {"options", {{{"label", "Postgres"}}, {{"label", "SQLite"}}}},
                               {"multiSelect", false}}}}};
    ChildProcess hook = HookRun::start("PreToolUse", hookJson("q1", "PreToolUse", input, "AskUserQuestion"), project);
    ASSERT_TRUE(waitUntil([&] { return pending("q1"); }, 10s));
    CardWindow window;
    PermissionCardView& view = card("q1", 360, &window.widget);
    window.activate();
    // Options are numbered from 1, so this picks SQLite. With a single choice the key alone sends
    // the answer; no further press follows.
    key(&view, Qt::Key_2);
    ASSERT_TRUE(waitUntil([&] { return hook.finished(); }, 10s));
    EXPECT_EQ(hook.exitCode(), 0);
    // With exceptions turned off, unreadable output gives a discarded value, and the check below
    // can then print what the hook actually said.
    auto printed = nlohmann::json::parse(hook.output(), nullptr, false);
    ASSERT_TRUE(printed.is_object()) << hook.output();
    const auto& output = printed["hookSpecificOutput"];
    EXPECT_EQ(output["permissionDecision"], "allow") << hook.output();
    EXPECT_EQ(output["updatedInput"]["answers"], (nlohmann::json{{"Which database?", "SQLite"}})) << hook.output();
}

}  // namespace
}  // namespace corvane::test
