/*
 * Checks how session state reacts when permission gates are opened, answered, handed back or cut
 * short. Events enter through apply(), and direct operations such as resolveGate() and retitle()
 * change the same sessions without an event. Both return the ids of sessions they retired, because
 * an update can show that an older session in the same terminal and process has been replaced.
 * Handing back a question or ending the session while one is pending leaves a receipt that names
 * the question reached. Where no time is passed, the event helper uses the sequence number as the
 * time.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.hpp"
#include "Sessions/SessionState.hpp"

namespace corvane {
namespace {

using test::askRequest;
using test::at;
using test::event;
using test::jump;
using test::question;
using test::request;

// Both questions have headers, so a test can tell that the receipt took text and header from the
// same question.
PermissionRequest twoQuestions() { return askRequest("r1", {question("First?", "One"), question("Second?", "Two")}); }

// The step sent with the resolution is a zero-based index into the request's questions. A missing
// or out-of-range step falls back to the first question, so a deferral still leaves a receipt.
TEST(QuestionReceiptRuleTest, DeferralMakesAReceiptOfTheReachedQuestion) {
    struct Row {
        const char* name;
        std::optional<int64_t> step;
        std::optional<std::string> question;
        std::optional<std::string> header;
    };
    const Row rows[] = {
        {"step 1", 1, "Second?", "Two"},
        {"step 0", 0, "First?", "One"},
        {"step 5, out of range", 5, "First?", "One"},
        {"step -1", -1, "First?", "One"},
        {"no step", std::nullopt, "First?", "One"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SessionState state;
        state.apply(event("s", 1, AgentEvent::PermissionRequested{twoQuestions()}));
        // The last two arguments are the time and the step; the time 7 differs from the sequence
        // 2, which shows that the receipt takes the event's time.
        state.apply(event("s", 2, AgentEvent::PermissionResolved{"r1", PermissionDecision::deferred}, 7, row.step));
        const auto& receipt = state.sessions.at("s").questionReceipt;
        ASSERT_TRUE(receipt);
        EXPECT_EQ(receipt->question, row.question);
        EXPECT_EQ(receipt->header, row.header);
        EXPECT_EQ(receipt->reason, QuestionReceipt::Reason::ignored);
        EXPECT_EQ(receipt->at, at(7));
    }
}

TEST(QuestionReceiptRuleTest, RequestsWithoutQuestionsMakeNoReceiptAndKeepTheOldOne) {
    SessionState state;
    state.apply(event("s", 1, AgentEvent::PermissionRequested{twoQuestions()}));
    // This request waits in the queue behind r1, and moves up once r1 is resolved.
    state.apply(event("s", 2, AgentEvent::PermissionRequested{request("plain")}));
    state.apply(event("s", 3, AgentEvent::PermissionResolved{"r1", PermissionDecision::deferred}, 3, 1));
    // A copy, not a reference, since the comparison below would otherwise hold the field against
    // itself.
    const auto kept = state.sessions.at("s").questionReceipt;
    ASSERT_TRUE(kept);
    EXPECT_EQ(state.sessions.at("s").pendingPermission->id, "plain");

    // The promoted request has no question: ending the session now makes no new receipt.
    state.apply(event("s", 4, AgentEvent::SessionEnded{}, 4, 0));
    EXPECT_EQ(state.sessions.at("s").questionReceipt, kept);

    // A request without questions deferred on its own makes none either.
    SessionState plain;
    plain.apply(event("s", 1, AgentEvent::PermissionRequested{request("plain")}));
    plain.apply(event("s", 2, AgentEvent::PermissionResolved{"plain", PermissionDecision::deferred}));
    EXPECT_EQ(plain.sessions.at("s").questionReceipt, std::nullopt);
}

// Answering, refusing or allowing for good settles the question. The step is passed here too, so
// it is the decision alone that prevents a receipt.
TEST(QuestionReceiptRuleTest, OtherDecisionsMakeNoReceipt) {
    for (auto decision : {PermissionDecision::allowOnce, PermissionDecision::deny, PermissionDecision::alwaysAllow}) {
        SCOPED_TRACE(std::string(toString(decision)));
        SessionState state;
        state.apply(event("s", 1, AgentEvent::PermissionRequested{twoQuestions()}));
        state.apply(event("s", 2, AgentEvent::PermissionResolved{"r1", decision}, 2, 1));
        EXPECT_EQ(state.sessions.at("s").questionReceipt, std::nullopt);
    }
}

// A session that ends with a question open leaves a receipt with a different reason, but picks the
// question by the same rule: with two questions, step 2 is out of range and gives the first.
TEST(QuestionReceiptRuleTest, SessionEndWithAPendingQuestion) {
    struct Row {
        const char* name;
        std::optional<int64_t> step;
        const char* question;
    };
    const Row rows[] = {
        {"step 1", 1, "Second?"}, {"step 2, out of range", 2, "First?"}, {"no step", std::nullopt, "First?"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SessionState state;
        state.apply(event("s", 1, AgentEvent::PermissionRequested{twoQuestions()}));
        state.apply(event("s", 2, AgentEvent::SessionEnded{}, 9, row.step));
        const auto& s = state.sessions.at("s");
        ASSERT_TRUE(s.questionReceipt);
        EXPECT_EQ(s.questionReceipt->question, row.question);
        EXPECT_EQ(s.questionReceipt->reason, QuestionReceipt::Reason::agentExited);
        EXPECT_EQ(s.questionReceipt->at, at(9));
        EXPECT_EQ(s.status, SessionStatus::done);
        // The gate is cleared as the receipt is made, so a finished session no longer appears to
        // wait for an answer.
        EXPECT_EQ(s.pendingPermission, std::nullopt);
    }
}

// Here r0 is pending and r1 is queued behind it. A receipt comes from the pending request, so
// deferring r1 while it is still queued leaves none.
TEST(QuestionReceiptRuleTest, QueuedQuestionRequestsMakeNoReceiptWhenResolved) {
    SessionState state;
    state.apply(event("s", 1, AgentEvent::PermissionRequested{request("r0")}));
    state.apply(event("s", 2, AgentEvent::PermissionRequested{twoQuestions()}));
    state.apply(event("s", 3, AgentEvent::PermissionResolved{"r1", PermissionDecision::deferred}));
    EXPECT_EQ(state.sessions.at("s").questionReceipt, std::nullopt);
    // Removing the last queued request makes the queue absent, not an empty list.
    EXPECT_EQ(state.sessions.at("s").queuedPermissions, std::nullopt);
}

// --- Gate operations

TEST(GateOperationTest, ResolveGateRecordsTheAnswer) {
    SessionState state;
    // The event's time is 50, so the answer at 60 below is later and can move lastActivity
    // forward.
    state.apply(event("s", 50, AgentEvent::PermissionRequested{request("r1", "Run ls", "Running ls")}));
    const auto superseded = state.resolveGate("s", "r1", PermissionDecision::allowOnce, at(60));
    EXPECT_TRUE(superseded.empty());
    const auto& s = state.sessions.at("s");
    EXPECT_EQ(s.pendingPermission, std::nullopt);
    EXPECT_EQ(s.lastSummary, "Running ls");
    EXPECT_EQ(s.answeredAt, at(60));
    EXPECT_EQ(s.lastActivity, at(60));
    EXPECT_EQ(s.lastSequence, 50u) << "gate operations do not change the sequence";
}

// Handing a gate back is not an answer and leaves answeredAt alone, while another decision sets it
// even when no waiting request has that id.
TEST(GateOperationTest, DeferredLeavesAnsweredAtAndOtherDecisionsSetItEvenWithoutAMatch) {
    SessionState state;
    state.apply(event("s", 50, AgentEvent::PermissionRequested{twoQuestions()}));
    // The step has the same meaning here as on an event: 1 selects the second question for the
    // receipt.
    state.resolveGate("s", "r1", PermissionDecision::deferred, at(60), 1);
    EXPECT_EQ(state.sessions.at("s").answeredAt, std::nullopt);
    ASSERT_TRUE(state.sessions.at("s").questionReceipt);
    EXPECT_EQ(state.sessions.at("s").questionReceipt->question, "Second?");

    state.resolveGate("s", "nothing-waits-with-this-id", PermissionDecision::deny, at(70));
    EXPECT_EQ(state.sessions.at("s").answeredAt, at(70));

    // A later hand-back is not an answer: the earlier answer time stays.
    state.apply(event("s", 51, AgentEvent::PermissionRequested{request("r2")}));
    state.resolveGate("s", "r2", PermissionDecision::deferred, at(80));
    EXPECT_EQ(state.sessions.at("s").pendingPermission, std::nullopt);
    EXPECT_EQ(state.sessions.at("s").answeredAt, at(70));
}

// Operations on an unknown id must not create a session. Comparing the whole state with a copy
// also catches a change to the session that does exist.
TEST(GateOperationTest, UnknownSessionsAreIgnored) {
    SessionState state;
    state.apply(event("s", 1, AgentEvent::Activity{"x"}));
    const auto before = state;
    EXPECT_TRUE(state.resolveGate("other", "r", PermissionDecision::allowOnce, at(5)).empty());
    EXPECT_TRUE(state.dismissReceipt("other", at(5)).empty());
    EXPECT_TRUE(state.retitle("other", "T", at(5)).empty());
    EXPECT_EQ(state, before);
}

TEST(GateOperationTest, RetitleAndDismiss) {
    SessionState state;
    state.apply(event("s", 10, AgentEvent::PermissionRequested{twoQuestions()}));
    // Deferring r1 leaves the receipt that is dismissed further down. With no time given, this
    // event counts as time 11.
    state.apply(event("s", 11, AgentEvent::PermissionResolved{"r1", PermissionDecision::deferred}));
    state.retitle("s", "Named", at(3));
    EXPECT_EQ(state.sessions.at("s").title, "Named");
    EXPECT_EQ(state.sessions.at("s").titleExplicit, true);
    EXPECT_EQ(state.sessions.at("s").lastActivity, at(11)) << "an earlier time does not move lastActivity back";
    // Time 20 is later than 11, so this operation does move lastActivity, while the sequence stays
    // at 11 because no event was applied.
    state.dismissReceipt("s", at(20));
    EXPECT_EQ(state.sessions.at("s").questionReceipt, std::nullopt);
    EXPECT_EQ(state.sessions.at("s").lastActivity, at(20));
    EXPECT_EQ(state.sessions.at("s").lastSequence, 11u);
}

// --- Supersession of siblings in the same terminal

TEST(SupersessionTest, NewerSessionInTheSameTerminalAndProcessRetiresTheOlder) {
    // The older session gets a pending gate, a queued gate, an open question and a background
    // task, so the test can tell what retiring clears from what it keeps.
    SessionState state;
    state.apply(event("old", 1, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}));
    state.apply(event("old", 2, AgentEvent::PermissionRequested{request("r1")}));
    state.apply(event("old", 3, AgentEvent::PermissionRequested{request("r2")}));
    state.apply(event("old", 4, AgentEvent::QuestionAsked{"?"}));
    state.apply(event("old", 5, AgentEvent::BackgroundTaskStarted{BackgroundTask{"c", "b", at(5)}}));

    // The newer session has no jump target yet: nothing happens.
    EXPECT_TRUE(state.apply(event("new", 10, AgentEvent::Activity{"x"})).empty());
    EXPECT_EQ(state.sessions.at("old").status, SessionStatus::needsAttention);

    // Now both sessions share terminal and process id, and time 11 is later than the older
    // session's 5, so the older one is retired and reported.
    const auto superseded = state.apply(event("new", 11, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}));
    EXPECT_EQ(superseded, std::vector<std::string>{"old"});
    const auto& old = state.sessions.at("old");
    EXPECT_EQ(old.status, SessionStatus::done);
    // The check passes when all three optionals are absent; a single leftover makes the expression
    // true.
    EXPECT_FALSE(old.pendingPermission || old.queuedPermissions || old.pendingQuestion);
    EXPECT_TRUE(old.backgroundTasks) << "everything else stays";

    EXPECT_TRUE(state.apply(event("new", 12, AgentEvent::Activity{"y"})).empty())
        << "a done sibling is not returned again";
}

// A sibling is retired when its terminal and process id both match, it is not later than the
// updated session and it is not already done. Each other record breaks one of these conditions.
TEST(SupersessionTest, OnlyMatchingEarlierSiblingsAreRetiredInAscendingOrder) {
    auto record = [](const std::string& id, double time, std::optional<JumpTarget> target,
                     SessionStatus status = SessionStatus::running) {
        AgentSession session;
        session.id = id;
        session.projectName = "p";
        session.status = status;
        session.lastActivity = at(time);
        session.lastSequence = 1;
        session.jumpTarget = std::move(target);
        // Each record starts with a gate of its own, so the loops below can see whether it was
        // cleared or left alone.
        session.pendingPermission = request("r-" + id);
        return std::pair{id, session};
    };
    SessionState state({
        record("zeta", 1, jump("/dev/pts/1", 42)),
        record("alpha", 2, jump("/dev/pts/1", 42), SessionStatus::needsAttention),
        record("later", 500, jump("/dev/pts/1", 42)),
        record("otherTty", 3, jump("/dev/pts/2", 42)),
        record("otherPid", 3, jump("/dev/pts/1", 43)),
        record("noTty", 3, jump(std::nullopt, 42)),
        record("noTarget", 3, std::nullopt),
        record("alreadyDone", 3, jump("/dev/pts/1", 42), SessionStatus::done),
    });
    // The new session stands at time 100, between the matching records at 1 and 2 and the one at
    // 500. Sequence 1 is no obstacle although the other sessions have it too.
    const auto superseded = state.apply(event("mid", 1, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}, 100));
    // The order is by id: zeta is both listed first and earlier in time, yet comes second.
    EXPECT_EQ(superseded, (std::vector<std::string>{"alpha", "zeta"}));
    for (const char* id : {"alpha", "zeta"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(state.sessions.at(id).status, SessionStatus::done);
        EXPECT_EQ(state.sessions.at(id).pendingPermission, std::nullopt);
    }
    // A missing terminal or jump target counts as no match, so these sessions keep both their
    // status and their gate.
    for (const char* id : {"later", "otherTty", "otherPid", "noTty", "noTarget"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(state.sessions.at(id).status, SessionStatus::running);
        EXPECT_TRUE(state.sessions.at(id).pendingPermission);
    }
}

// Both sessions stand at time 50. The tie goes to the one being updated, so a is retired and b
// stays.
TEST(SupersessionTest, EqualActivityTimeCountsAsEarlier) {
    SessionState state;
    state.apply(event("a", 1, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}, 50));
    EXPECT_EQ(state.apply(event("b", 1, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}, 50)),
              std::vector<std::string>{"a"});
}

// Callers need the ids returned by direct operations as much as those from events, since an
// operation that moves a session's time can retire a sibling.
TEST(SupersessionTest, GateOperationsAlsoSupersede) {
    SessionState state;
    state.apply(event("b", 1, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}, 10));
    state.apply(event("a", 1, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}, 5));
    // "a" is older than "b", so "b" did not retire anything when "a" arrived later in time order;
    // "a" then answers nothing but moves to a later time, which retires "b".
    ASSERT_NE(state.sessions.at("b").status, SessionStatus::done);
    // The new title moves a from time 5 to 20, past b at 10.
    EXPECT_EQ(state.retitle("a", "T", at(20)), std::vector<std::string>{"b"});
    EXPECT_EQ(state.sessions.at("b").status, SessionStatus::done);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(SupersessionTest, TheHandedBackGateOfARetiredSessionDoesNotRetireItsSuccessor) {
    // Session "a" holds a gate when the same agent starts "b" in the same terminal; the gate of
    // "a" is then handed back. Its resolution once moved "a" past "b", which retired "b" too.
    for (bool direct : {false, true}) {
        // Both ways of handing the gate back, the direct operation and the event, have to follow
        // the same rule.
        SCOPED_TRACE(direct ? "resolved by the person" : "resolved by the bridge");
        SessionState state;
        state.apply(event("a", 1, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}, 10));
        state.apply(event("a", 2, AgentEvent::PermissionRequested{request("r1")}, 11));
        // At time 20 b replaces a, whose last activity was the request at 11.
        EXPECT_EQ(state.apply(event("b", 1, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}, 20)),
                  std::vector<std::string>{"a"});
        const auto superseded =
            direct ? state.resolveGate("a", "r1", PermissionDecision::deferred, at(30))
                   : state.apply(event("a", 3, AgentEvent::PermissionResolved{"r1", PermissionDecision::deferred}, 30));
        EXPECT_TRUE(superseded.empty());
        EXPECT_EQ(state.sessions.at("a").status, SessionStatus::done);
        // The hand-back at 30 must not count as activity of a retired session. If a moved from 11
        // to 30, it would be later than b at 20 and look like the newer of the two.
        EXPECT_EQ(state.sessions.at("a").lastActivity, at(11));
        EXPECT_NE(state.sessions.at("b").status, SessionStatus::done);
    }
}

// Being later is not enough to replace a sibling; the session must still be live.
TEST(SupersessionTest, ADoneSessionRetiresNobody) {
    SessionState state;
    state.apply(event("b", 1, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}, 10));
    state.apply(event("a", 1, AgentEvent::JumpTargetUpdated{jump("/dev/pts/1", 42)}, 5));
    state.apply(event("a", 2, AgentEvent::SessionEnded{}, 6));
    ASSERT_EQ(state.sessions.at("a").status, SessionStatus::done);
    // Time 20 is later than b's 10 and the terminal and process id match, so it is the done status
    // of a that protects b.
    EXPECT_TRUE(state.retitle("a", "T", at(20)).empty());
    EXPECT_NE(state.sessions.at("b").status, SessionStatus::done);
}

}  // namespace
}  // namespace corvane
