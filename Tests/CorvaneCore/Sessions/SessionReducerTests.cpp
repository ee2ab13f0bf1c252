/*
 * Sends events one by one into SessionState::apply and checks the session record that results. The
 * record is created by the first event that is allowed to create it, and later events change it in
 * order of their sequence number, with permission requests and resolutions exempt from the
 * staleness check. Status follows from what is still open: a pending request outranks a pending
 * question, and both outrank running or idle. Requests wait in a queue behind the pending one, and
 * the summary line is rewritten as that queue moves. A few tests also use resolveGate, retitle and
 * dismissReceipt, the application's own way to change the table.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.hpp"
#include "Sessions/SessionState.hpp"

namespace corvane {
namespace {

using test::at;
using test::event;
using test::request;

// GoogleTest builds a new fixture for each test, so the table starts empty and the sequence
// restarts at 100.
class SessionReducerTest : public ::testing::Test {
protected:
    SessionState state;
    // Starting at 100 leaves lower numbers free for tests that need an event older than the
    // record.
    uint64_t next = 100;

    // Applies one event with the next sequence number, so events sent this way are never stale.
    // The event time follows the sequence unless one is given, which is why the first event is
    // stamped at(100).
    std::vector<std::string> send(AgentEvent::Kind kind, const std::string& id = "s1") {
        const uint64_t sequence = next++;
        return state.apply(event(id, sequence, std::move(kind)));
    }
    // Refers to the live record rather than a copy, and throws for an id that has no record.
    const AgentSession& session(const std::string& id = "s1") { return state.sessions.at(id); }
};

TEST_F(SessionReducerTest, NewSessionRecordFromAnyFirstEvent) {
    send(AgentEvent::Activity{"Reading"});
    const auto& s = session();
    EXPECT_EQ(s.id, "s1");
    EXPECT_EQ(s.agent, AgentKind::claudeCode);
    // No start event has named a project yet, so the record carries the placeholder
    // SessionState::unknownProject.
    EXPECT_EQ(s.projectName, "session");
    EXPECT_EQ(s.status, SessionStatus::running);
    EXPECT_EQ(s.lastSummary, "Reading");
    EXPECT_EQ(s.startedAt, at(100));
    EXPECT_EQ(s.lastActivity, at(100));
    EXPECT_EQ(s.lastSequence, 100u);
    // Activity is not a finished turn; the count moves with TurnEnded.
    EXPECT_EQ(s.turns, 0);
    EXPECT_FALSE(s.cwd || s.terminal || s.title || s.lastPrompt || s.pendingPermission || s.jumpTarget);
}

TEST_F(SessionReducerTest, FirstEventsOfUnknownSessions) {
    send(AgentEvent::SessionStarted{"corvane", "/src/corvane",
                                    TerminalInfo{"xterm", "/dev/pts/1", std::nullopt, std::nullopt}},
         "a");
    EXPECT_EQ(session("a").status, SessionStatus::idle) << "sessionStarted leaves a new session idle, not starting";
    EXPECT_EQ(session("a").projectName, "corvane");

    send(AgentEvent::SessionEnded{}, "b");
    EXPECT_EQ(session("b").status, SessionStatus::done);
    EXPECT_EQ(session("b").projectName, "session");

    // Dismissing a receipt creates the record but says nothing about what the agent does, so the
    // status stays at its initial value.
    send(AgentEvent::QuestionReceiptDismissed{}, "c");
    EXPECT_EQ(session("c").status, SessionStatus::starting);

    // An empty result means no session changed, which fits a resolution that finds no record to
    // act on.
    EXPECT_TRUE(send(AgentEvent::PermissionResolved{"r", PermissionDecision::allowOnce}, "d").empty());
    EXPECT_FALSE(state.sessions.contains("d")) << "a resolution never creates a session";
}

TEST_F(SessionReducerTest, StaleNonGateEventsAreDropped) {
    state.apply(event("s1", 500, AgentEvent::Activity{"first"}));
    // A full copy of the table, so a change to any compared field by the two stale events would
    // show.
    const auto before = state;
    // The time 900 is newer, yet the event is dropped: the sequence decides, and an equal one
    // already counts as stale.
    state.apply(event("s1", 500, AgentEvent::Activity{"same sequence"}, 900));
    state.apply(event("s1", 499, AgentEvent::SessionEnded{}, 900));
    EXPECT_EQ(state, before);
}

TEST_F(SessionReducerTest, StaleGateEventsAreAppliedWithoutLoweringTheSequence) {
    state.apply(event("s1", 500, AgentEvent::Activity{"first"}));
    // The same sequence that would drop an activity does not stop a request, since losing one
    // would leave the agent waiting unseen.
    state.apply(event("s1", 500, AgentEvent::PermissionRequested{request("r1")}));
    EXPECT_EQ(session().pendingPermission->id, "r1");
    // Sequence 300 is below the stored 500, yet r2 joins the queue. The stored sequence and time
    // keep their higher values, so later staleness checks are not loosened.
    state.apply(event("s1", 300, AgentEvent::PermissionRequested{request("r2")}, 300));
    ASSERT_TRUE(session().queuedPermissions);
    EXPECT_EQ(session().queuedPermissions->front().id, "r2");
    EXPECT_EQ(session().lastSequence, 500u);
    EXPECT_EQ(session().lastActivity, at(500)) << "an older event never moves lastActivity back";

    // A late resolution counts as well: r1 is removed and r2 moves up from the queue.
    state.apply(event("s1", 200, AgentEvent::PermissionResolved{"r1", PermissionDecision::allowOnce}, 200));
    EXPECT_EQ(session().pendingPermission->id, "r2");
    EXPECT_EQ(session().lastSequence, 500u);
}

TEST_F(SessionReducerTest, SessionStartedSetsProjectAndClearsAbsentFields) {
    send(AgentEvent::SessionStarted{"p1", "/p1", TerminalInfo{"xterm", {}, {}, {}}});
    // Copied by value, because the record itself changes with the next events.
    const auto started = session().startedAt;
    send(AgentEvent::Activity{"x"});
    // A start describes the session as a whole, so an absent folder or terminal erases the old
    // one. Jump targets are merged instead.
    send(AgentEvent::SessionStarted{"p2", std::nullopt, std::nullopt});
    EXPECT_EQ(session().projectName, "p2");
    EXPECT_EQ(session().cwd, std::nullopt);
    EXPECT_EQ(session().terminal, std::nullopt);
    EXPECT_EQ(session().status, SessionStatus::idle);
    EXPECT_EQ(session().startedAt, started) << "startedAt is kept once set";

    // The open question survives the new start, and with it the waiting status that would
    // otherwise become idle.
    send(AgentEvent::QuestionAsked{"Which?"});
    send(AgentEvent::SessionStarted{"p3", std::nullopt, std::nullopt});
    EXPECT_EQ(session().status, SessionStatus::waitingQuestion) << "a waiting session keeps waiting";
}

TEST_F(SessionReducerTest, TypedPromptSetsLineTitleOnceAndClearsTasksAndResponse) {
    send(AgentEvent::BackgroundTaskStarted{BackgroundTask{"c1", "b1", at(0)}});
    // Provides the response that the prompt must clear, and is also the one turn counted below;
    // submitting a prompt adds none.
    send(AgentEvent::TurnEnded{"Here you go"});
    ASSERT_TRUE(session().lastResponse);
    // White space is folded before the text becomes both the prompt line and the first title. A
    // typed prompt opens new work, so the old response and background tasks go.
    send(AgentEvent::PromptSubmitted{"  Fix the\n\nflaky   test "});
    EXPECT_EQ(session().lastPrompt, "Fix the flaky test");
    EXPECT_EQ(session().title, "Fix the flaky test");
    EXPECT_FALSE(session().titleExplicit);
    EXPECT_EQ(session().lastSummary, "Working\u2026");
    EXPECT_EQ(session().lastResponse, std::nullopt);
    EXPECT_EQ(session().backgroundTasks, std::nullopt);
    EXPECT_EQ(session().status, SessionStatus::running);
    EXPECT_EQ(session().turns, 1);

    send(AgentEvent::PromptSubmitted{"Second prompt"});
    EXPECT_EQ(session().title, "Fix the flaky test") << "a prompt-made title is set only once";
    EXPECT_EQ(session().lastPrompt, "Second prompt");

    // From here the title is marked as explicit, and a later explicit title replaces it, unlike a
    // title made from a prompt.
    send(AgentEvent::TitleChanged{"Explicit"});
    EXPECT_EQ(session().title, "Explicit");
    EXPECT_EQ(session().titleExplicit, true);
    send(AgentEvent::TitleChanged{"Again"});
    EXPECT_EQ(session().title, "Again") << "titleChanged always overwrites";
}

TEST_F(SessionReducerTest, SlashCommandPromptIsTyped) {
    // The command name gets a slash and the arguments follow after a space, so the tagged text
    // reads as the person would have typed it.
    send(AgentEvent::PromptSubmitted{"<command-name>review</command-name>\n<command-args>src/</command-args>"});
    EXPECT_EQ(session().lastPrompt, "/review src/");
}

TEST_F(SessionReducerTest, InjectedPromptOnlySetsWorking) {
    send(AgentEvent::BackgroundTaskStarted{BackgroundTask{"c1", "b1", at(0)}});
    // Text injected by the tool is not the person's prompt. It sets the session working but leaves
    // prompt and title absent and, unlike a typed prompt, keeps the background tasks.
    send(AgentEvent::PromptSubmitted{"<system-reminder>note</system-reminder>"});
    EXPECT_EQ(session().lastSummary, "Working\u2026");
    EXPECT_EQ(session().lastPrompt, std::nullopt);
    EXPECT_EQ(session().title, std::nullopt);
    EXPECT_TRUE(session().backgroundTasks);
    EXPECT_EQ(session().status, SessionStatus::running);
}

TEST_F(SessionReducerTest, TaskNotificationRemovesTheNamedTasks) {
    send(AgentEvent::BackgroundTaskStarted{BackgroundTask{"c1", "b1", at(0)}});
    send(AgentEvent::BackgroundTaskStarted{BackgroundTask{"c2", "b2", at(0)}});
    // Has a call id but no task id, so a notification can reach it by its call id alone.
    send(AgentEvent::BackgroundTaskStarted{BackgroundTask{"c3", std::nullopt, at(0)}});
    // With three tasks open the ended turn does not make the session idle; it stays running and
    // the summary tells what it waits for.
    send(AgentEvent::TurnEnded{std::nullopt});
    EXPECT_EQ(session().status, SessionStatus::running);
    EXPECT_EQ(session().lastSummary, "Waiting 3 background tasks");

    // The task-id element is matched against taskID, so c1 goes and two tasks remain. The status
    // word picks the summary: failed here, then completed gives "finished" and killed gives
    // "stopped".
    send(AgentEvent::PromptSubmitted{
        "<task-notification><task-id>b1</task-id><status>failed</status></task-notification>"});
    EXPECT_EQ(session().lastSummary, "Background task failed");
    ASSERT_TRUE(session().backgroundTasks);
    EXPECT_EQ(session().backgroundTasks->size(), 2u);

    // The tool-use-id element is matched against callID, which finds c3 and leaves c2 alone.
    send(AgentEvent::PromptSubmitted{
        "<task-notification><tool-use-id>c3</tool-use-id><status>completed</status></task-notification>"});
    EXPECT_EQ(session().lastSummary, "Background task finished");
    ASSERT_EQ(session().backgroundTasks->size(), 1u);
    EXPECT_EQ(session().backgroundTasks->front().callID, "c2");

    // A single remaining task has its own wording without a number.
    send(AgentEvent::TurnEnded{std::nullopt});
    EXPECT_EQ(session().lastSummary, "Waiting on a background task");

    send(AgentEvent::PromptSubmitted{
        "<task-notification><task-id>b2</task-id><status>killed</status></task-notification>"});
    EXPECT_EQ(session().backgroundTasks, std::nullopt) << "the last task gone leaves the list absent";
    EXPECT_EQ(session().lastSummary, "Background task stopped");
}

TEST_F(SessionReducerTest, TurnEnded) {
    send(AgentEvent::Activity{"Editing"});
    // The message passes through the same clean-up as displayLine: the heading marks go and the
    // bullet turns into a middle dot.
    send(AgentEvent::TurnEnded{"## Done\n- fixed it"});
    EXPECT_EQ(session().turns, 1);
    EXPECT_EQ(session().status, SessionStatus::idle);
    EXPECT_EQ(session().lastSummary, "Editing") << "without tasks the summary stays";
    EXPECT_EQ(session().lastResponse, "Done \u00B7 fixed it");

    // A blank message still counts as a turn, but its empty line does not overwrite the response.
    send(AgentEvent::TurnEnded{" \n\t\n "});
    EXPECT_EQ(session().turns, 2);
    EXPECT_EQ(session().lastResponse, "Done \u00B7 fixed it") << "an empty line keeps the previous response";
    send(AgentEvent::TurnEnded{std::nullopt});
    EXPECT_EQ(session().lastResponse, "Done \u00B7 fixed it");
    send(AgentEvent::TurnEnded{"```\ncode only\n```"});
    EXPECT_EQ(session().lastResponse, "code only") << "a message of nothing but a fence falls back to its text";
}

TEST_F(SessionReducerTest, MetadataStatusAndActivity) {
    send(AgentEvent::Metadata{"/tmp/t.jsonl"});
    EXPECT_EQ(session().transcriptPath, "/tmp/t.jsonl");
    send(AgentEvent::StatusChanged{SessionStatus::error});
    EXPECT_EQ(session().status, SessionStatus::error);
    // Activity lifts an error back to running, because the agent is evidently working again.
    send(AgentEvent::Activity{"Reading"});
    EXPECT_EQ(session().status, SessionStatus::running);
    // The open question outranks the running status that activity brings, though the summary still
    // follows the activity.
    send(AgentEvent::QuestionAsked{"Which branch?"});
    send(AgentEvent::Activity{"Still reading"});
    EXPECT_EQ(session().status, SessionStatus::waitingQuestion) << "activity does not end waiting";
    EXPECT_EQ(session().lastSummary, "Still reading");
}

TEST_F(SessionReducerTest, QuestionAskedAndAnswered) {
    send(AgentEvent::QuestionAsked{"Which branch?"});
    EXPECT_EQ(session().pendingQuestion, "Which branch?");
    EXPECT_EQ(session().status, SessionStatus::waitingQuestion);
    EXPECT_EQ(session().lastSummary, "Which branch?");
    // With nothing else open, the answer returns the session to running.
    send(AgentEvent::QuestionAnswered{"main"});
    EXPECT_EQ(session().pendingQuestion, std::nullopt);
    EXPECT_EQ(session().status, SessionStatus::running);
}

// The agent announced that it asks in its terminal and will not say when it was answered: its
// next event of any kind ends the wait, while the application's own changes do not.
TEST_F(SessionReducerTest, AQuestionAnnouncedInTheTerminalEndsWithTheNextEvent) {
    const std::string asked = "Approve in terminal \u00b7 Claude needs your permission";
    // The events differ in what they say about status. A jump target says nothing, so there
    // running comes merely from the wait being lifted.
    const struct {
        const char* name;
        AgentEvent::Kind next;
        SessionStatus after;
    } cases[] = {
        {"the tool ran", AgentEvent::Activity{"Ran ls"}, SessionStatus::running},
        {"the turn ended", AgentEvent::TurnEnded{std::nullopt}, SessionStatus::idle},
        {"a new prompt", AgentEvent::PromptSubmitted{"go on"}, SessionStatus::running},
        {"where it runs", AgentEvent::JumpTargetUpdated{test::jump("/dev/pts/3", 9)}, SessionStatus::running},
        {"a held request", AgentEvent::PermissionRequested{request("r1")}, SessionStatus::needsAttention},
        {"the session ended", AgentEvent::SessionEnded{}, SessionStatus::done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied for each case while next keeps counting, so sequence 1 further down
        // is older than the record in each of them.
        state = SessionState();
        send(AgentEvent::Activity{"Running ls"});
        // The second value marks a question that ends with the agent's next event instead of with
        // an answer.
        send(AgentEvent::QuestionAsked{asked, true});
        EXPECT_EQ(session().status, SessionStatus::waitingQuestion);
        EXPECT_EQ(session().pendingQuestion, asked);
        EXPECT_EQ(session().pendingQuestionUntilNextEvent, true);
        EXPECT_EQ(state.attentionCount(), 1);
        // The application's own changes are no news from the agent.
        state.retitle("s1", "Listing", at(next));
        state.dismissReceipt("s1", at(next));
        EXPECT_EQ(session().pendingQuestion, asked);
        // A stale event is dropped and ends nothing.
        state.apply(event("s1", 1, AgentEvent::Activity{"old"}));
        EXPECT_EQ(session().pendingQuestion, asked);

        // Whatever the event, both the question and its mark must go. Only the held request keeps
        // the attention count at 1, now for its own sake.
        send(c.next);
        EXPECT_EQ(session().pendingQuestion, std::nullopt);
        EXPECT_EQ(session().pendingQuestionUntilNextEvent, std::nullopt);
        EXPECT_EQ(session().status, c.after);
        EXPECT_EQ(state.attentionCount(), c.after == SessionStatus::needsAttention ? 1 : 0);
    }

    // A second announcement keeps the session waiting; a question of an agent that does not gate
    // still waits for its own answer.
    state = SessionState();
    send(AgentEvent::QuestionAsked{asked, true});
    // This is itself a next event, so it ends the first question and at once opens its own; the
    // session must not be left running.
    send(AgentEvent::QuestionAsked{asked, true});
    EXPECT_EQ(session().status, SessionStatus::waitingQuestion);
    // An ordinary question replaces the announced one and clears the mark, so the activity that
    // follows no longer ends the wait.
    send(AgentEvent::QuestionAsked{"Approve in terminal \u00b7 ls"});
    EXPECT_EQ(session().pendingQuestionUntilNextEvent, std::nullopt);
    send(AgentEvent::Activity{"Still reading"});
    EXPECT_EQ(session().status, SessionStatus::waitingQuestion);
}

// A request Corvane holds already asks the person; one the person sent back to the terminal is
// what the agent's prompt there asks. Neither is announced again.
TEST_F(SessionReducerTest, AnAnnouncementAboutARequestCorvaneHeldIsNoNewQuestion) {
    const std::string asked = "Approve in terminal \u00b7 Claude needs your permission";
    send(AgentEvent::PermissionRequested{request("r1", "Run make")});
    // Ignored while r1 is pending: storing it would leave a second question open once r1 is
    // resolved.
    send(AgentEvent::QuestionAsked{asked, true});
    EXPECT_EQ(session().pendingQuestion, std::nullopt);
    EXPECT_EQ(session().lastSummary, "Run make");

    // Sending the request back moves the asking to the terminal, and the summary says so.
    state.resolveGate("s1", "r1", PermissionDecision::deferred, at(next));
    ASSERT_EQ(session().lastSummary, "Asking in its terminal instead");
    // The announcement concerns the request just sent back, so it opens no question and the
    // attention count stays at 0.
    send(AgentEvent::QuestionAsked{asked, true});
    EXPECT_EQ(session().pendingQuestion, std::nullopt);
    EXPECT_EQ(session().status, SessionStatus::running);
    EXPECT_EQ(state.attentionCount(), 0);

    // Once the agent moved on, a new announcement is a new question.
    send(AgentEvent::Activity{"Ran make"});
    send(AgentEvent::QuestionAsked{asked, true});
    EXPECT_EQ(session().pendingQuestion, asked);
    EXPECT_EQ(session().status, SessionStatus::waitingQuestion);
}

TEST_F(SessionReducerTest, QuestionWhileARequestIsPending) {
    send(AgentEvent::PermissionRequested{request("r1", "Run ls")});
    // The question is stored but stays behind the request, which keeps both status and summary. It
    // would surface once the request is resolved.
    send(AgentEvent::QuestionAsked{"Which branch?"});
    EXPECT_EQ(session().status, SessionStatus::needsAttention);
    EXPECT_EQ(session().lastSummary, "Run ls");
    EXPECT_EQ(session().pendingQuestion, "Which branch?");
    send(AgentEvent::QuestionAnswered{"main"});
    EXPECT_EQ(session().status, SessionStatus::needsAttention);
    // A reported status cannot hide an open request, or the person would no longer see that
    // something waits.
    send(AgentEvent::StatusChanged{SessionStatus::idle});
    EXPECT_EQ(session().status, SessionStatus::needsAttention) << "a pending request always reads needsAttention";
}

TEST_F(SessionReducerTest, JumpTargetMergesWithoutErasing) {
    send(AgentEvent::JumpTargetUpdated{JumpTarget{"xterm", "/dev/pts/1", std::nullopt, std::nullopt, 10}});
    // Fields that are present replace the old ones and absent fields leave them alone: the device
    // becomes /dev/pts/2 and "%3" is added, while xterm and 10 stay from the first update.
    send(AgentEvent::JumpTargetUpdated{JumpTarget{std::nullopt, "/dev/pts/2", "%3", std::nullopt, std::nullopt}});
    EXPECT_EQ(session().jumpTarget, (JumpTarget{"xterm", "/dev/pts/2", "%3", std::nullopt, 10}));
    // An update with no fields at all is therefore without effect.
    send(AgentEvent::JumpTargetUpdated{JumpTarget{}});
    EXPECT_EQ(session().jumpTarget, (JumpTarget{"xterm", "/dev/pts/2", "%3", std::nullopt, 10}));
}

TEST_F(SessionReducerTest, BackgroundTasksStartAndStop) {
    send(AgentEvent::BackgroundTaskStarted{BackgroundTask{"c1", "b1", at(0)}});
    // The call id c1 is known, so the first entry with task id b1 stays and "other" is ignored.
    send(AgentEvent::BackgroundTaskStarted{BackgroundTask{"c1", "other", at(1)}});
    ASSERT_EQ(session().backgroundTasks->size(), 1u) << "a task with a known call id is not added again";
    EXPECT_EQ(session().backgroundTasks->front().taskID, "b1");
    send(AgentEvent::BackgroundTaskStarted{BackgroundTask{"c2", std::nullopt, at(0)}});
    // c2 is a call id and the task has no task id, so this stop finds nothing and both tasks
    // remain.
    send(AgentEvent::BackgroundTaskStopped{"c2"});
    EXPECT_EQ(session().backgroundTasks->size(), 2u) << "a stop matches task ids only";
    send(AgentEvent::BackgroundTaskStopped{"b1"});
    ASSERT_EQ(session().backgroundTasks->size(), 1u);
    EXPECT_EQ(session().backgroundTasks->front().callID, "c2");
}

TEST_F(SessionReducerTest, SessionEndedClearsWaitingButKeepsTexts) {
    // Builds up one of each thing a session can have open, plus texts and a jump target, to
    // separate what an ending clears from what it keeps.
    send(AgentEvent::SessionStarted{"proj", std::nullopt, std::nullopt});
    send(AgentEvent::PromptSubmitted{"Do it"});
    send(AgentEvent::JumpTargetUpdated{test::jump("/dev/pts/4", 4)});
    send(AgentEvent::BackgroundTaskStarted{BackgroundTask{"c1", "b1", at(0)}});
    send(AgentEvent::QuestionAsked{"Sure?"});
    send(AgentEvent::PermissionRequested{request("r1")});
    send(AgentEvent::PermissionRequested{request("r2")});
    send(AgentEvent::SessionEnded{});
    const auto& s = session();
    EXPECT_EQ(s.status, SessionStatus::done);
    EXPECT_FALSE(s.pendingPermission || s.queuedPermissions || s.pendingQuestion || s.backgroundTasks);
    EXPECT_EQ(s.questionReceipt, std::nullopt) << "a request without questions makes no receipt";
    EXPECT_EQ(s.lastPrompt, "Do it");
    EXPECT_TRUE(s.jumpTarget);

    // done is not final.
    send(AgentEvent::PermissionRequested{request("r3")});
    EXPECT_EQ(session().status, SessionStatus::needsAttention);
}

TEST_F(SessionReducerTest, SecondRequestQueuesWithTheMoreAfterThisSummary) {
    send(AgentEvent::PermissionRequested{request("r1", "Run npm test")});
    EXPECT_EQ(session().lastSummary, "Run npm test");
    EXPECT_EQ(session().status, SessionStatus::needsAttention);
    EXPECT_EQ(session().queuedPermissions, std::nullopt);

    // The first request stays in front and its summary stays the base of the line; the new one
    // only raises the number after it.
    send(AgentEvent::PermissionRequested{request("r2", "Edit a.txt")});
    EXPECT_EQ(session().pendingPermission->id, "r1");
    ASSERT_TRUE(session().queuedPermissions);
    EXPECT_EQ(session().queuedPermissions->size(), 1u);
    EXPECT_EQ(session().lastSummary, "Run npm test \u00B7 1 more after this");

    send(AgentEvent::PermissionRequested{request("r3", "Write b.txt")});
    EXPECT_EQ(session().lastSummary, "Run npm test \u00B7 2 more after this");
    // The counter includes the pending request, so one pending and two queued give 3, while the
    // summary counts just the two behind it.
    EXPECT_EQ(session().queueCounter(), "3 waiting");
}

TEST_F(SessionReducerTest, RepeatedRequestsAreNeverQueuedTwice) {
    send(AgentEvent::PermissionRequested{request("r1", "old copy")});
    send(AgentEvent::PermissionRequested{request("r2")});
    // The front request takes the newer content under the same id and does not join the queue a
    // second time.
    send(AgentEvent::PermissionRequested{request("r1", "new copy")});
    EXPECT_EQ(session().pendingPermission->summary, "new copy") << "the pending copy is replaced";
    // A queued request keeps the copy that arrived first, here with the default summary of the
    // test helper, "Run ls".
    send(AgentEvent::PermissionRequested{request("r2", "changed")});
    ASSERT_EQ(session().queuedPermissions->size(), 1u);
    EXPECT_EQ(session().queuedPermissions->front().summary, "Run ls") << "a queued id is not added or replaced";
}

TEST_F(SessionReducerTest, ResolvingThePendingRequestPromotesTheQueue) {
    send(AgentEvent::PermissionRequested{request("r1", "Run a")});
    send(AgentEvent::PermissionRequested{request("r2", "Run b")});
    send(AgentEvent::PermissionRequested{request("r3", "Run c")});
    // The queue is first in, first out: r2 moves up, and r3 is the one left for the suffix.
    send(AgentEvent::PermissionResolved{"r1", PermissionDecision::allowOnce});
    EXPECT_EQ(session().pendingPermission->id, "r2");
    EXPECT_EQ(session().status, SessionStatus::needsAttention);
    EXPECT_EQ(session().lastSummary, "Run b \u00B7 1 more after this");

    // r3 is resolved while still queued. The pending request does not change, but the suffix must
    // disappear from the summary.
    send(AgentEvent::PermissionResolved{"r3", PermissionDecision::deny});
    EXPECT_EQ(session().pendingPermission->id, "r2");
    EXPECT_EQ(session().queuedPermissions, std::nullopt) << "an emptied queue becomes absent";
    EXPECT_EQ(session().lastSummary, "Run b");

    // An id that is neither pending nor queued changes neither the request nor the line.
    send(AgentEvent::PermissionResolved{"unknown", PermissionDecision::deny});
    EXPECT_EQ(session().pendingPermission->id, "r2");
    EXPECT_EQ(session().lastSummary, "Run b");
}

TEST_F(SessionReducerTest, SummaryAfterTheLastRequestIsResolved) {
    struct Row {
        const char* name;
        PermissionRequest request;
        PermissionDecision decision;
        bool pendingQuestion;
        const char* summary;
        SessionStatus status;
    };
    auto withActivity = request("r", "Run ls", "Running ls");
    // An allowed request shows its activity if it has one, else its summary, except that an
    // allowed question shows the working line. A denied request shows the working line too, since
    // the action will not run.
    const Row rows[] = {
        {"allow uses the activity", withActivity, PermissionDecision::allowOnce, false, "Running ls",
         SessionStatus::running},
        {"always allow without activity", request("r", "Run ls"), PermissionDecision::alwaysAllow, false, "Run ls",
         SessionStatus::running},
        {"allowed question", test::askRequest("r", {test::question("Q?")}), PermissionDecision::allowOnce, false,
         "Working\u2026", SessionStatus::running},
        {"deny", withActivity, PermissionDecision::deny, false, "Working\u2026", SessionStatus::running},
        {"deferred", withActivity, PermissionDecision::deferred, false, "Asking in its terminal instead",
         SessionStatus::running},
        {"pending question", withActivity, PermissionDecision::allowOnce, true, "Running ls",
         SessionStatus::waitingQuestion},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A separate table per row keeps the rows independent and lets each use sequences 1 to 3.
        SessionState table;
        table.apply(event("s", 1, AgentEvent::PermissionRequested{row.request}));
        // Asked while the request is pending, so the question shows in the status once the request
        // is gone. The summary still comes from the allowed request.
        if (row.pendingQuestion) table.apply(event("s", 2, AgentEvent::QuestionAsked{"Which?"}));
        table.apply(event("s", 3, AgentEvent::PermissionResolved{"r", row.decision}));
        const auto& s = table.sessions.at("s");
        EXPECT_EQ(s.pendingPermission, std::nullopt);
        EXPECT_EQ(s.lastSummary, row.summary);
        EXPECT_EQ(s.status, row.status);
    }
}

TEST_F(SessionReducerTest, WaitingLineOfAQuestionRequest) {
    send(AgentEvent::PermissionRequested{test::askRequest("r1", {test::question("A?"), test::question("B?")})});
    // With more than one question their number joins the base line; the queue suffix comes after
    // it, so the two counts stay apart.
    EXPECT_EQ(session().lastSummary, "Waiting for your answer \u00B7 2 questions");
    send(AgentEvent::PermissionRequested{request("r2")});
    EXPECT_EQ(session().lastSummary, "Waiting for your answer \u00B7 2 questions \u00B7 1 more after this");
}

TEST_F(SessionReducerTest, NewRequestClearsTheReceiptAndDismissalToo) {
    send(AgentEvent::PermissionRequested{test::askRequest("r1", {test::question("A?")})});
    // Deferring a request that carries questions leaves a receipt, which the two halves of this
    // test remove in different ways.
    send(AgentEvent::PermissionResolved{"r1", PermissionDecision::deferred});
    ASSERT_TRUE(session().questionReceipt);
    send(AgentEvent::QuestionReceiptDismissed{});
    EXPECT_EQ(session().questionReceipt, std::nullopt);

    send(AgentEvent::PermissionRequested{test::askRequest("r2", {test::question("B?")})});
    send(AgentEvent::PermissionResolved{"r2", PermissionDecision::deferred});
    ASSERT_TRUE(session().questionReceipt);
    // A new request clears the old receipt even though it carries no questions of its own.
    send(AgentEvent::PermissionRequested{request("r3")});
    EXPECT_EQ(session().questionReceipt, std::nullopt);
}

}  // namespace
}  // namespace corvane
