/*
 * Answers waiting agent requests through the app model and checks both ends of each answer: the
 * directive that the hook gets back, and the gate record, policy rule or signalled moment that
 * stays behind. A test sends a waiting payload, waits until the session shows a pending gate,
 * answers it, then waits for the reply and for the log separately, because one can arrive before
 * the other. The session table changes inside the answering call, so checks on it stand straight
 * after the call, while results that cross the bridge are polled with waitUntil. The fixture's
 * model, bridge, defaults and home folder are shared by all steps of a test.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "AppModelTestSupport.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "Policy/PolicyStore.hpp"
#include "Support/HookRunner.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// One momentHappened signal, kept for later checks. The signal's date is dropped, as no test here
// compares it.
struct Moment {
    std::string name;
    // Holds "allowOnce" after an approval and is empty after a denial.
    std::optional<std::string> detail;
};

}  // namespace

// The model already runs when a test body begins, so a policy file or folder that a body creates
// appears under a running model.
class AppModelAnswersTest : public AppModelTest {
protected:
    // The order matters: the base class prepares what startModel needs, and the connection needs
    // the model that startModel creates.
    void SetUp() override {
        AppModelTest::SetUp();
        startModel();
        // The lambda has no context object, so it runs in the thread that emits and stays
        // connected until the model is destroyed.
        QObject::connect(model.get(), &AppModel::momentHappened,
                         [this](const std::string& name, const std::optional<std::string>& detail, Date) {
                             // Moments of all sessions land in one list in the order they are
                             // signalled.
                             moments.push_back({name, detail});
                         });
    }

    // Holds a gate for `id` and answers the future with the hook's directive.
    std::future<std::optional<HookDirective>> holdGate(const std::string& id, const std::string& command,
                                                       const std::string& cwd = "/w", double timeout = 20) {
        // The timeout is how long the hook waits for an answer; a test that wants the hook to give
        // up passes a short one.
        auto reply = sendWaiting(payload("PreToolUse", bash(id, command), true, cwd), timeout);
        // A fatal ASSERT needs a function that returns void, so this is an EXPECT: a gate that
        // never shows marks the test as failed, yet the body goes on.
        EXPECT_TRUE(waitUntil([&] { return hasPendingGate(id); }));
        return reply;
    }

    // Filled by the connection made in SetUp. Tests that look at one answer out of several clear
    // it just before that answer.
    std::vector<Moment> moments;
};

TEST_F(AppModelAnswersTest, AllowOnceShowsAtOnceAndIsLoggedOnceTheBridgeConfirms) {
    auto reply = holdGate("s1", "make deploy", "/work/site");
    // A copy that still holds the pending request, as a view would have it when the person clicks.
    // The model's own table moves on without changing it.
    AgentSession clicked = session("s1");
    model->resolve(clicked, PermissionDecision::allowOnce);
    // The table shows the answer before the bridge server has been asked.
    EXPECT_FALSE(hasPendingGate("s1"));
    // The record waits for the bridge to confirm the gate, and the event loop has not run since
    // the click, so the log must still be empty here.
    EXPECT_TRUE(model->gateLog().records.empty());
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_EQ(moments[0].name, "approved");
    EXPECT_EQ(moments[0].detail, "allowOnce");
    // The reply and the record are waited for one after the other, since neither promises that the
    // other is already there.
    ASSERT_TRUE(waitUntil([&] { return isReady(reply); }));
    auto directive = reply.get();
    ASSERT_TRUE(directive);
    EXPECT_EQ(directive->action, HookDirective::Action::allow);
    ASSERT_TRUE(waitUntil([&] { return !model->gateLog().records.empty(); }));
    const GateRecord& record = model->gateLog().records.front();
    EXPECT_EQ(record.outcome, GateOutcome::allowedOnce);
    EXPECT_EQ(record.projectRoot, "/work/site");
    EXPECT_EQ(record.agent, "claude-code");
    // An answer given once still records the rule text for its request: tool Bash with the command
    // "make deploy" gives "Bash(make deploy)". The next test picks records by this text.
    EXPECT_EQ(record.ruleText, "Bash(make deploy)");
    // The log file is written after a delay, so the record in memory does not yet mean that the
    // file exists.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(stateFile("gates.json")); }, 2s));
}

TEST_F(AppModelAnswersTest, TheSettingsEditTheRunningLogAndItIsSavedAtOnce) {
    for (const auto& [id, command] :
         std::vector<std::pair<std::string, std::string>>{{"s1", "make a"}, {"s2", "make b"}}) {
        // Each gate gets its own session and is answered before the next one is held, so no
        // request has to queue behind another.
        auto reply = holdGate(id, command, "/work/site");
        model->resolve(session(id), PermissionDecision::allowOnce);
        ASSERT_TRUE(waitUntil([&] { return isReady(reply); }));
    }
    // Both hooks may have their replies before the second record is in the log, so the count is
    // polled.
    ASSERT_TRUE(waitUntil([&] { return model->gateLog().records.size() == 2u; }));
    // The predicate names the records to drop: the one for "make a" matches it, the one for "make
    // b" stays.
    model->removeGateRecords([](const GateRecord& record) { return record.ruleText == "Bash(make a)"; });
    ASSERT_EQ(model->gateLog().records.size(), 1u);
    // Saved at once, not after the debounce: what the file holds is the running log.
    GateLog saved = GateLogStore(stateFile("gates.json")).load();
    // No event loop turn lies between the removal and this load, so a write that was merely
    // scheduled would still show two records.
    ASSERT_EQ(saved.records.size(), 1u);
    EXPECT_EQ(saved.records.front().ruleText, "Bash(make b)");
    model->clearGateLog();
    EXPECT_TRUE(model->gateLog().records.empty());
    EXPECT_TRUE(GateLogStore(stateFile("gates.json")).load().records.empty());
}

TEST_F(AppModelAnswersTest, EachDecisionHasItsMomentDirectiveAndRecord) {
    // One row for each decision under test. An empty moment means that the decision must signal
    // nothing at all.
    struct Case {
        PermissionDecision decision;
        std::optional<std::string> moment;
        HookDirective::Action action;
        GateOutcome outcome;
    };
    const Case cases[] = {
        {PermissionDecision::deny, "denied", HookDirective::Action::deny, GateOutcome::denied},
        {PermissionDecision::deferred, std::nullopt, HookDirective::Action::deferToAgent, GateOutcome::deferred},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Both rows run through the same assertions, so a failure has to name its decision to be
        // understood.
        SCOPED_TRACE(std::string(toString(c.decision)));
        // Gives the sessions "s0" and "s1", so that nothing of the first round's gate is left in
        // the second.
        std::string id = "s" + std::to_string(round++);
        moments.clear();
        auto reply = holdGate(id, "make");
        // The log carries over from round to round, so the check is for growth by one: from 0 to 1
        // for the denial, from 1 to 2 for the deferral.
        size_t before = model->gateLog().records.size();
        model->resolve(session(id), c.decision);
        if (c.moment) {
            ASSERT_EQ(moments.size(), 1u);
            EXPECT_EQ(moments[0].name, *c.moment);
            EXPECT_EQ(moments[0].detail, std::nullopt);
        } else {
            // A deferral hands the request back to the agent without a decision by the person, so
            // it must pass silently, though it is still logged below.
            EXPECT_TRUE(moments.empty());
        }
        ASSERT_TRUE(waitUntil([&] { return isReady(reply); }));
        auto directive = reply.get();
        ASSERT_TRUE(directive);
        EXPECT_EQ(directive->action, c.action);
        ASSERT_TRUE(waitUntil([&] { return model->gateLog().records.size() == before + 1; }));
        // New records go to the front, so in the second round front() is the deferral even though
        // the denial is still in the log.
        EXPECT_EQ(model->gateLog().records.front().outcome, c.outcome);
    }
}

TEST_F(AppModelAnswersTest, AClickOnAReplacedRequestDoesNothing) {
    auto first = holdGate("s1", "make one");
    // Keeps the first request in a copy, to be offered again after the session has moved on to the
    // second.
    AgentSession stale = session("s1");
    auto second = holdGate("s1", "make two");                      // queued behind the first
    model->resolve(session("s1"), PermissionDecision::allowOnce);  // the first is answered
    ASSERT_TRUE(waitUntil([&] { return isReady(first); }));
    // A pending gate alone would not say which request is shown, so the command is compared as
    // well. The && keeps the optional from being read while no gate is pending.
    ASSERT_TRUE(
        waitUntil([&] { return hasPendingGate("s1") && *session("s1").pendingPermission->command == "make two"; }));
    size_t records = model->gateLog().records.size();
    moments.clear();
    // Session and decision are both valid here; what must stop the answer is that the request in
    // the copy is no longer the pending one. Otherwise a late click would deny "make two", which
    // the person never saw in it.
    model->resolve(stale, PermissionDecision::deny);  // drawn from the first request
    // When nothing should happen there is no event to wait for, so a round trip through the bridge
    // comes before the checks and gives a wrong answer time to show.
    throughTheBridge();
    EXPECT_EQ(bridge->heldGateCount().get(), 1u);
    EXPECT_TRUE(hasPendingGate("s1"));
    EXPECT_TRUE(moments.empty());
    EXPECT_EQ(model->gateLog().records.size(), records);
    // A wait of zero asks without blocking; timeout means that the second hook is still held.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // A fresh copy of the session must still be able to answer the second request, which also lets
    // its hook go.
    model->resolve(session("s1"), PermissionDecision::allowOnce);
    ASSERT_TRUE(waitUntil([&] { return isReady(second); }));
}

TEST_F(AppModelAnswersTest, AGateTheBridgeNoLongerHoldsLeavesTheLogAlone) {
    auto reply = holdGate("s1", "make", "/w", 0.3);  // the hook gives up after 0.3 s
    // Copied while the gate is still pending, because the click must carry a request that the
    // bridge drops afterwards.
    AgentSession clicked = session("s1");
    reply.wait();
    // The hook's return does not yet mean that the bridge has let the gate go. Clicking before the
    // count is zero could still get a confirmation, and with it a record.
    ASSERT_TRUE(waitUntil([&] { return bridge->heldGateCount().get() == 0; }));
    model->resolve(clicked, PermissionDecision::allowOnce);
    throughTheBridge();
    EXPECT_TRUE(model->gateLog().records.empty());
}

TEST_F(AppModelAnswersTest, AlwaysAllowWithoutAValidProjectAllowsOnceAndWritesNoRule) {
    // Capturing has to begin before the answer, because the line checked at the end is logged
    // while the answer is handled.
    LogCapture log;
    auto reply = holdGate("s1", "npm run build", "/no/such/project");
    model->resolve(session("s1"), PermissionDecision::alwaysAllow);
    ASSERT_TRUE(waitUntil([&] { return isReady(reply); }));
    auto directive = reply.get();
    ASSERT_TRUE(directive);
    // The person's yes still holds for this one request, although no rule could be stored.
    EXPECT_EQ(directive->action, HookDirective::Action::allow);
    ASSERT_TRUE(waitUntil([&] { return !model->gateLog().records.empty(); }));
    // The record tells what took effect, not which button was pressed: without a stored rule it is
    // a single allowance.
    EXPECT_EQ(model->gateLog().records.front().outcome, GateOutcome::allowedOnce);
    EXPECT_FALSE(std::filesystem::exists(globalPolicy()));  // never widened to every project
    // The project folder must not be created merely to hold a policy file.
    EXPECT_FALSE(std::filesystem::exists("/no/such/project"));
    // The rule text contains the command, so the log shows "<private>" in its place.
    EXPECT_TRUE(log.contains("policy", "failed to persist policy rule '<private>'"));
}

TEST_F(AppModelAnswersTest, AnsweringAQuestionWritesNoGateRecord) {
    // The braces nest as array, object, pair: "questions" is a list with one question object, and
    // "options" is a list of objects with a label each.
    nlohmann::json input = {{"questions",
                             {{{"question", "Which database?"},
                               {"header", "DB"},
                               {"multiSelect", false},
                               {"options", {{{"label", "Postgres"}}, {{"label", "SQLite"}}}}}}}};
    // A question comes in through the same PreToolUse hook as a permission request and is held as
    // a gate too, with AskUserQuestion as its tool name.
    auto reply = sendWaiting(payload(
        "PreToolUse", {{"session_id", "q1"}, {"tool_name", "AskUserQuestion"}, {"tool_input", input}}, true, "/w"));
    ASSERT_TRUE(waitUntil([&] { return hasPendingGate("q1"); }));
    // The answers are keyed by the full text of the question, and the directive has to bring back
    // the same key: "Which database?" leads to "Postgres".
    model->answer(session("q1"), "Postgres", {{"Which database?", "Postgres"}});
    EXPECT_FALSE(hasPendingGate("q1"));
    ASSERT_TRUE(waitUntil([&] { return isReady(reply); }));
    auto directive = reply.get();
    ASSERT_TRUE(directive);
    // An answered question goes back as an allow with the answers attached, so the action alone
    // would not tell it from an approval.
    EXPECT_EQ(directive->action, HookDirective::Action::allow);
    ASSERT_TRUE(directive->answers.has_value());
    EXPECT_EQ(directive->answers->at("Which database?"), "Postgres");
    // The log must stay empty, so the round trip gives a wrongly made record the chance to arrive
    // first.
    throughTheBridge();
    EXPECT_TRUE(model->gateLog().records.empty());
    EXPECT_TRUE(moments.empty());
}

TEST_F(AppModelAnswersTest, ADismissedReceiptGoesAway) {
    nlohmann::json input = {{"questions", {{{"question", "Proceed?"}, {"options", {{{"label", "Yes"}}}}}}}};
    auto reply = sendWaiting(payload(
        "PreToolUse", {{"session_id", "q1"}, {"tool_name", "AskUserQuestion"}, {"tool_input", input}}, true, "/w"));
    ASSERT_TRUE(waitUntil([&] { return hasPendingGate("q1"); }));
    model->resolve(session("q1"), PermissionDecision::deferred, 0);
    // Deferring a question leaves the receipt on the session within the call, so no wait is needed
    // before it is dismissed.
    ASSERT_TRUE(session("q1").questionReceipt.has_value());
    model->dismissReceipt(session("q1"));
    EXPECT_FALSE(session("q1").questionReceipt.has_value());
    // Dismissing the receipt changes what the session shows; the hook must still get its reply
    // from the deferral.
    ASSERT_TRUE(waitUntil([&] { return isReady(reply); }));
}

TEST_F(AppModelAnswersTest, TheDemoGateIsLoggedWithoutABridgeGateAndExpires) {
    // The long wait keeps the demo gate from being handed back by itself while it is answered by
    // hand.
    model->seedDemo(3600);
    ASSERT_TRUE(hasPendingGate("demo-claude"));
    EXPECT_EQ(session("demo-claude").pendingPermission->command, "rm -rf ./dist && npm run deploy:prod");
    EXPECT_EQ(session("demo-codex").lastSummary, "Editing 3 files");
    model->resolve(session("demo-claude"), PermissionDecision::allowOnce);
    // No hook waits behind a demo gate, so there is no reply to poll and the log shows that the
    // answer was handled.
    ASSERT_TRUE(waitUntil([&] { return !model->gateLog().records.empty(); }));
    EXPECT_EQ(model->gateLog().records.front().outcome, GateOutcome::allowedOnce);
    EXPECT_EQ(model->gateLog().records.front().projectRoot, "/home/you/storefront");

    // Seeded again with a short wait: the gate is handed back by itself.
    model->seedDemo(0.2);
    ASSERT_TRUE(hasPendingGate("demo-claude"));
    ASSERT_TRUE(waitUntil([&] { return !hasPendingGate("demo-claude"); }, 3s));
    // Saves without waiting for the delay, so the file read next reflects the table with the demo
    // sessions in it.
    model->persistNow();
    auto saved = readJson(stateFile("sessions.json"));
    ASSERT_TRUE(saved.has_value());
    // Demo sessions must stay out of the file, or the next start would restore them as if they
    // were real.
    EXPECT_FALSE(saved->at("sessions").contains("demo-claude"));
    EXPECT_FALSE(saved->at("sessions").contains("demo-codex"));
}

TEST_F(AppModelAnswersTest, RuleSuggestionsOfferTheFirstOfEqualCountsAndRememberDeclines) {
    // A session id is the command plus a counter, such as "make lint0" to "make lint2", so each
    // request has its own session. A failed ASSERT in here leaves the lambda, not the whole test.
    auto repeat = [&](const std::string& command, int times) {
        for (int i = 0; i < times; ++i) {
            std::string id = command + std::to_string(i);
            auto reply = holdGate(id, command);
            model->resolve(session(id), PermissionDecision::allowOnce);
            ASSERT_TRUE(waitUntil([&] { return isReady(reply); }));
        }
    };
    repeat("make lint", 3);
    repeat("make docs", 3);
    // Three answers for each of two commands make six records, and the suggestions are worked out
    // from the whole log.
    ASSERT_TRUE(waitUntil([&] { return model->gateLog().records.size() == 6; }));
    // The expected order comes from PolicySuggestions over the same log, so this test fixes which
    // suggestion the model offers, not how they are ranked.
    auto expected = PolicySuggestions::from(model->gateLog(), Policy{}, 2);
    ASSERT_EQ(expected.size(), 2u);
    auto first = model->ruleSuggestion();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->id(), expected[0].id());
    model->declineSuggestion(*first);
    // Declined a second time on purpose: the stored list below must still hold the id once.
    model->declineSuggestion(*first);
    auto second = model->ruleSuggestion();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->id(), expected[1].id());
    auto stored = defaults->value(AppModel::kDeclinedSuggestionsKey);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, nlohmann::json::array({first->id()}));
    model->declineSuggestion(*second);
    // Both ids are declined now, so nothing is offered although all six records are still in the
    // log.
    EXPECT_FALSE(model->ruleSuggestion().has_value());
}

// With no decision logged there is nothing to suggest, and the person's policy is not read for it:
// a policy file that blocks every reader changes nothing.
TEST_F(AppModelAnswersTest, WithNoDecisionLoggedThereIsNoSuggestionAndThePolicyIsNotRead) {
    ASSERT_TRUE(model->gateLog().records.empty());
    const auto policy = PolicyStore::defaultGlobalFilePath();
    std::filesystem::create_directories(policy.parent_path());
    // Opening a FIFO for reading blocks until someone opens it for writing, so any read of the
    // policy would show as a call that does not return.
    ASSERT_EQ(::mkfifo(policy.c_str(), 0600), 0);
    // Runs on a thread of its own, as a blocked call on this one would hang the test before it
    // could report anything.
    auto suggestion = std::async(std::launch::async, [&] { return model->ruleSuggestion(); });
    const bool answered = suggestion.wait_for(3s) == std::future_status::ready;
    if (!answered) {
        // Lets the blocked reader go, so that the test ends.
        const int writer = ::open(policy.c_str(), O_WRONLY | O_NONBLOCK);
        // A non-blocking open for writing fails when no reader is there, hence the check. The open
        // itself releases the reader, and the close gives it the end of the file.
        if (writer >= 0) ::close(writer);
    }
    // Stands after the release, because a future from std::async waits for its thread when it is
    // destroyed: failing earlier would hang on the way out.
    ASSERT_TRUE(answered);
    EXPECT_FALSE(suggestion.get().has_value());
}

// A suggestion is declined only once its rule is in the file: when the project's policy cannot be
// written the suggestion stays, the reason is logged and the person gets a sentence.
TEST_F(AppModelAnswersTest, AcceptingASuggestionDeclinesItOnlyOnceTheRuleIsWritten) {
    auto project = home.root() / "projects" / "shop";
    std::filesystem::create_directories(project);
    PolicySuggestion suggestion;
    suggestion.ruleText = "Bash(make lint)";
    suggestion.kind = PolicyRuleKind::allow;
    suggestion.toolName = "Bash";
    suggestion.projectRoot = project.string();
    const RuleCandidate candidate{"Bash(make lint)", "make lint", true};
    // Reads the stored value anew at each call, so the same check works before and after an
    // acceptance.
    const auto declined = [&] { return defaults->value(AppModel::kDeclinedSuggestionsKey); };

    // Nothing to do: a project rule for a suggestion without a project.
    auto global = suggestion;
    global.projectRoot.reset();
    // An empty result means that there is no problem to show, not that a rule was written; the
    // next two checks tell that nothing changed.
    EXPECT_EQ(model->acceptSuggestion(global, candidate, true), std::nullopt);
    EXPECT_FALSE(declined().has_value());
    EXPECT_FALSE(std::filesystem::exists(globalPolicy()));

    // A file where the project's policy folder must go: the rule cannot be written (whoever runs).
    writeFile(project / ".corvane", "not a folder");
    {
        LogCapture log;
        const auto error = model->acceptSuggestion(suggestion, candidate, true);
        ASSERT_TRUE(error.has_value());
        // The text is meant for the person, so an error without words would not do.
        EXPECT_FALSE(error->empty());
        EXPECT_FALSE(declined().has_value());
        EXPECT_TRUE(log.contains("policy", "could not add the suggested rule"));
    }

    std::filesystem::remove(project / ".corvane");
    // The same suggestion is accepted again, so the failed attempt must not have used it up.
    EXPECT_EQ(model->acceptSuggestion(suggestion, candidate, true), std::nullopt);
    EXPECT_NE(readFile(project / ".corvane" / "policy.yaml").find("make lint"), std::string::npos);
    // The id is stored now that the file holds the rule; declining it earlier would have lost the
    // suggestion without a rule to show for it.
    EXPECT_EQ(declined(), nlohmann::json::array({suggestion.id()}));
}

// "Always" for a command that holds a token writes no rule: the request is allowed once, and the
// token lies in no file but the private (0600) state files.
TEST_F(AppModelAnswersTest, AlwaysForACredentialAllowsOnceAndWritesNoRule) {
    auto project = home.root() / "projects" / "shop";
    std::filesystem::create_directories(project);
    const std::string token = "ghp_Sup3rS3cretT0ken";
    nlohmann::json hook = {{"session_id", "s1"},
                           {"cwd", project.string()},
                           {"tool_name", "Bash"},
                           {"tool_input", {{"command", "export TOKEN=" + token + " && deploy"}}},
                           {"hook_event_name", "PreToolUse"}};
    // Uses the hook tool rather than sendWaiting, so the command takes the whole way from the
    // tool's input to the state files.
    ChildProcess first = HookRun::start("PreToolUse", hook.dump(), project);
    ASSERT_TRUE(waitUntil([&] { return hasPendingGate("s1"); }));
    model->resolve(session("s1"), PermissionDecision::alwaysAllow);
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
    EXPECT_NE(first.output().find("\"allow\""), std::string::npos) << first.output();
    ASSERT_TRUE(waitUntil([&] { return !model->gateLog().records.empty(); }));
    EXPECT_EQ(model->gateLog().records.front().outcome, GateOutcome::allowedOnce);
    EXPECT_FALSE(std::filesystem::exists(project / ".corvane" / "policy.yaml"));
    EXPECT_FALSE(std::filesystem::exists(globalPolicy()));
    // Walks everything under the home folder, so a copy of the token in an unexpected file is
    // found too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.root())) {
        if (!entry.is_regular_file() || readFile(entry.path()).find(token) == std::string::npos) continue;
        // Compared for equality, so one extra bit is enough to fail: 0640 would let the group read
        // the token.
        EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << entry.path();
    }
}

// The real hook tool on the real socket: "always allow" writes the recommended rule into the
// project's own policy file, and the next identical request is allowed at once by it.
TEST_F(AppModelAnswersTest, AlwaysAllowWritesTheRuleIntoTheProjectAndTheNextRequestPasses) {
    auto project = home.root() / "projects" / "shop";
    std::filesystem::create_directories(project);
    nlohmann::json hook = {{"session_id", "s1"},
                           {"cwd", project.string()},
                           {"tool_name", "Bash"},
                           {"tool_input", {{"command", "npm run build"}}},
                           {"hook_event_name", "PreToolUse"}};
    ChildProcess first = HookRun::start("PreToolUse", hook.dump(), project);
    ASSERT_TRUE(waitUntil([&] { return hasPendingGate("s1"); }));
    // Copied before the answer, since resolving takes the pending request off the session and the
    // expected rule is worked out from it below.
    auto request = *session("s1").pendingPermission;
    model->resolve(session("s1"), PermissionDecision::alwaysAllow);
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
    EXPECT_NE(first.output().find("\"allow\""), std::string::npos) << first.output();

    // Asks the generalizer for the rule instead of spelling it out, so the test holds the file to
    // whatever is recommended for this request.
    std::string rule = RuleGeneralizer::recommended(request).value().text;
    auto policyFile = project / ".corvane" / "policy.yaml";
    ASSERT_TRUE(std::filesystem::exists(policyFile));
    EXPECT_NE(readFile(policyFile).find(rule), std::string::npos) << readFile(policyFile);
    EXPECT_FALSE(std::filesystem::exists(globalPolicy()));
    ASSERT_TRUE(waitUntil([&] { return !model->gateLog().records.empty(); }));
    EXPECT_EQ(model->gateLog().records.front().outcome, GateOutcome::alwaysAllowed);
    EXPECT_EQ(model->gateLog().records.front().projectRoot, project.string());

    // The payload is the same as before, so the difference must come from the rule written in
    // between.
    ChildProcess second = HookRun::start("PreToolUse", hook.dump(), project);
    ASSERT_TRUE(waitUntil([&] { return second.finished(); }, 5s));
    // The output names the policy rule as the reason, which tells this allowance from one given by
    // a click.
    EXPECT_NE(second.output().find("Approved by Corvane policy rule"), std::string::npos) << second.output();
    EXPECT_FALSE(hasPendingGate("s1"));
}

namespace {

// Reports itself as available and enabled, so that the model has no reason to hold events back,
// and keeps them in the order they come.
class RecordingUsage final : public UsageCounts {
public:
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return true; }
    void choose(bool, UsageOrigin) override {}
    void record(const UsageEvent& event) override { events.push_back(event); }
    std::vector<UsageEvent> events;
};

}  // namespace

TEST_F(AppModelAnswersTest, SessionsApprovalsAndAnswersAreCounted) {
    RecordingUsage usage;
    model->setUsageCounts(&usage);
    auto reply = holdGate("u1", "rm -rf build");
    model->resolve(session("u1"), PermissionDecision::deny);
    ASSERT_TRUE(waitUntil([&] { return isReady(reply); }));
    nlohmann::json input = {{"questions",
                             {{{"question", "Which?"},
                               {"header", "Q"},
                               {"multiSelect", false},
                               {"options", {{{"label", "A"}}, {{"label", "B"}}}}}}}};
    auto asked = sendWaiting(payload(
        "PreToolUse", {{"session_id", "u2"}, {"tool_name", "AskUserQuestion"}, {"tool_input", input}}, true, "/w"));
    ASSERT_TRUE(waitUntil([&] { return hasPendingGate("u2"); }));
    model->answer(session("u2"), "A", {{"Which?", "A"}});
    ASSERT_TRUE(waitUntil([&] { return isReady(asked); }));
    // Vectors compare element by element, so the order counts: each session is counted when it
    // first appears, ahead of its answer. "u1" gives the first two events, "u2" the last two.
    const std::vector<UsageEvent> expected{
        UsageEvent::agentSession(AgentKind::claudeCode),
        UsageEvent::approval(AgentKind::claudeCode, UsageEvent::Answer::deny, true),
        UsageEvent::agentSession(AgentKind::claudeCode),
        UsageEvent::questionAnswered(AgentKind::claudeCode),
    };
    EXPECT_EQ(usage.events, expected);
    // The counter is a local of this test and ends before the fixture's model, which must
    // therefore let go of the pointer first.
    model->setUsageCounts(nullptr);
}
