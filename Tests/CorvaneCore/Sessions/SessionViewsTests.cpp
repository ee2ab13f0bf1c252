/*
 * Checks what a SessionState derives from its table of sessions: display order, focused and
 * promoted gates, clean-up candidates, the copy prepared for restore, and the JSON form. Most
 * tests fill the table directly with ready-made records, so that each holds exactly the status and
 * age under test; the promotion and JSON tests send events through apply instead. Rules based on
 * age are tried with a record exactly at the limit as well as one past it. Of the methods tried on
 * these tables, prune changes the table itself, while the restore step returns a new one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Foundation/JsonWriter.hpp"
#include "SessionTestSupport.hpp"
#include "Sessions/SessionState.hpp"

namespace corvane {
namespace {

using test::at;
using test::jump;
using test::request;

// Sets no request, even for a status that asks for attention; waiting() below adds one. Tests use
// the difference to tell a waiting session from one that has a card to show.
AgentSession record(const std::string& id, SessionStatus status, double lastActivity) {
    AgentSession session;
    session.id = id;
    session.projectName = "p";
    session.status = status;
    session.lastActivity = at(lastActivity);
    session.lastSequence = 1;
    return session;
}

SessionState table(std::vector<AgentSession> records) {
    SessionState state;
    // emplace keeps the first of two records with the same id, so the ids within one table must
    // differ or a record is silently dropped.
    for (auto& session : records) state.sessions.emplace(session.id, std::move(session));
    return state;
}

AgentSession waiting(const std::string& id, double lastActivity, const std::string& requestID) {
    auto session = record(id, SessionStatus::needsAttention, lastActivity);
    session.pendingPermission = request(requestID);
    return session;
}

std::vector<std::string> ids(const std::vector<AgentSession>& sessions) {
    std::vector<std::string> result;
    for (const auto& session : sessions) result.push_back(session.id);
    return result;
}

// Used for the candidate lists, where the tests fix which sessions are returned but not in what
// order.
std::set<std::string> idSet(const std::vector<AgentSession>& sessions) {
    auto list = ids(sessions);
    return {list.begin(), list.end()};
}

TEST(SessionViewsTest, OrderedByRankThenRecencyThenId) {
    const auto state = table({
        record("error", SessionStatus::error, 900),
        record("done", SessionStatus::done, 1),
        record("idle", SessionStatus::idle, 800),
        record("running", SessionStatus::running, 10),
        record("starting", SessionStatus::starting, 20),
        record("question-old", SessionStatus::waitingQuestion, 0),
        waiting("b-waiting", 50, "rb"),
        waiting("a-waiting", 50, "ra"),
        waiting("c-waiting", 60, "rc"),
    });
    // Rank decides first, so "error" comes last although its activity at 900 is the newest. Within
    // rank 0 the newest leads: 60, then the two at 50 ordered by id, then "question-old" at 0.
    // Starting and running share rank 1, so 20 goes before 10.
    EXPECT_EQ(ids(state.ordered()), (std::vector<std::string>{"c-waiting", "a-waiting", "b-waiting", "question-old",
                                                              "starting", "running", "idle", "done", "error"}));
    // The focused gate is the first session in that order that holds a request, given together
    // with the request's id.
    EXPECT_EQ(state.focusedGate(), (SessionState::FocusedGate{"c-waiting", "rc"}));
    // Four sessions want attention, but only three have a request, so "question-old" is counted
    // here and absent from the shown cards.
    EXPECT_EQ(state.attentionCount(), 4);
    EXPECT_EQ(state.shownCards(),
              (SessionState::ShownCards{{"a-waiting", "ra"}, {"b-waiting", "rb"}, {"c-waiting", "rc"}}));
}

TEST(SessionViewsTest, FocusedGateSkipsWaitingSessionsWithoutARequest) {
    // The question session is newer and sorts first, yet it has no request, so the gate behind it
    // gets the focus.
    const auto state = table({record("question", SessionStatus::waitingQuestion, 100), waiting("gate", 10, "r1")});
    EXPECT_EQ(state.focusedGate(), (SessionState::FocusedGate{"gate", "r1"}));
    EXPECT_EQ(SessionState{}.focusedGate(), std::nullopt);
    EXPECT_EQ(table({record("idle", SessionStatus::idle, 1)}).focusedGate(), std::nullopt);
}

TEST(SessionViewsTest, PromotedGateAfterTheFrontRequestWasResolved) {
    SessionState state;
    state.apply(test::event("s", 1, AgentEvent::PermissionRequested{request("r1")}));
    state.apply(test::event("s", 2, AgentEvent::PermissionRequested{request("r2")}));
    // Has to be taken while r1 is still in front: the map now reads s -> r1, and promotion is
    // found by comparing it with the later state.
    const auto before = state.shownCards();

    state.apply(test::event("s", 3, AgentEvent::PermissionResolved{"r1", PermissionDecision::allowOnce}));
    state.apply(test::event("new", 4, AgentEvent::PermissionRequested{request("n1")}));
    // Session s went from r1 to r2, so r2 counts as promoted. "new" also shows a card, but it is
    // not in the earlier map, so its request is a fresh arrival and not a promotion.
    EXPECT_EQ(state.promotedGate(before), (SessionState::FocusedGate{"s", "r2"}));
    EXPECT_EQ(state.promotedGate(state.shownCards()), std::nullopt) << "a map taken after gives nothing";
    EXPECT_EQ(state.promotedGate({}), std::nullopt);
    // Three ways to find no promotion: an empty map, a session whose front request is unchanged,
    // and a session that is not in the table.
    EXPECT_EQ(state.promotedGate({{"new", "n1"}}), std::nullopt);
    EXPECT_EQ(state.promotedGate({{"gone", "x"}}), std::nullopt);
}

TEST(SessionViewsTest, PruneRemovesOnlyOldDoneSessions) {
    auto state =
        table({record("done30", SessionStatus::done, 70), record("done31", SessionStatus::done, 69),
               record("idleDay", SessionStatus::idle, 100 - 86400), record("future", SessionStatus::done, 500)});
    // At time 100 the ages are 30 and 31 seconds. Only an age above the limit is removed, so
    // "done30" stays; the idle session stays however old it is, and so does a done one dated in
    // the future.
    EXPECT_EQ(state.prune(at(100), 30), 1u);
    EXPECT_EQ(state.sessions.size(), 3u);
    EXPECT_TRUE(state.sessions.contains("done30"));
    EXPECT_FALSE(state.sessions.contains("done31"));
    EXPECT_TRUE(state.sessions.contains("idleDay"));
    EXPECT_TRUE(state.sessions.contains("future"));
    EXPECT_EQ(SessionState{}.prune(at(0), 30), 0u);
}

TEST(SessionViewsTest, IdleDemotionCandidates) {
    const double old = -10'000;
    const auto state =
        table({record("starting", SessionStatus::starting, old), record("running", SessionStatus::running, old),
               record("fresh", SessionStatus::running, 0), record("idle", SessionStatus::idle, old),
               waiting("waiting", old, "r"), record("done", SessionStatus::done, old),
               record("exactly", SessionStatus::running, -600)});
    // Only starting and running sessions quiet for more than 600 seconds qualify. "exactly" is at
    // 600 and stays out, as do the old sessions that are waiting, idle or done.
    EXPECT_EQ(idSet(state.idleDemotionCandidates(at(0), 600)), (std::set<std::string>{"starting", "running"}));
}

TEST(SessionViewsTest, TtlEvictionCandidates) {
    const double quiet = -1000;
    auto withTarget = [](AgentSession session, std::optional<JumpTarget> target) {
        session.jumpTarget = std::move(target);
        return session;
    };
    // A session escapes eviction when its target has both a terminal and a process id that no
    // other session uses, as "own-signal" has. Processes 20 and 50 are each used twice, which
    // removes that protection even where the terminals differ.
    const auto state = table({
        withTarget(record("own-signal", SessionStatus::idle, quiet), jump("/dev/pts/1", 10)),
        withTarget(record("shared-a", SessionStatus::idle, quiet), jump("/dev/pts/2", 20)),
        withTarget(record("shared-b", SessionStatus::running, quiet), jump("/dev/pts/3", 20)),
        record("no-target", SessionStatus::idle, quiet),
        withTarget(record("no-tty", SessionStatus::error, quiet), jump(std::nullopt, 30)),
        withTarget(record("no-pid", SessionStatus::starting, quiet), jump("/dev/pts/4", std::nullopt)),
        withTarget(waiting("waiting", quiet, "r"), std::nullopt),
        record("question", SessionStatus::waitingQuestion, quiet),
        record("done", SessionStatus::done, quiet),
        record("recent", SessionStatus::idle, 0),
        record("exactly", SessionStatus::idle, -900),
        // A done session still counts towards the sharing of its process.
        withTarget(record("done-sharer", SessionStatus::done, quiet), jump("/dev/pts/5", 50)),
        withTarget(record("sharer", SessionStatus::idle, quiet), jump("/dev/pts/6", 50)),
    });
    // Absent for other reasons are the sessions that wait for the user, the done ones, the recent
    // one, and "exactly", whose age of 900 equals the limit.
    EXPECT_EQ(idSet(state.ttlEvictionCandidates(at(0), 900)),
              (std::set<std::string>{"shared-a", "shared-b", "no-target", "no-tty", "no-pid", "sharer"}));
}

TEST(SessionViewsTest, PreparedForRestore) {
    // Fills the fields that a restore has to clear, next to a sequence number that it has to keep.
    auto gate = waiting("gate", 0, "r1");
    gate.queuedPermissions = std::vector<PermissionRequest>{request("r2")};
    gate.pendingQuestion = "?";
    gate.questionReceipt = QuestionReceipt{"q", std::nullopt, QuestionReceipt::Reason::ignored, at(0)};
    gate.backgroundTasks = std::vector<BackgroundTask>{BackgroundTask{"c", std::nullopt, at(0)}};
    gate.lastSequence = 77;

    auto marked = record("marked", SessionStatus::running, 0);
    // A prompt holding a command tag is restored as the slash command, here "/review".
    marked.lastPrompt = "<command-name>review</command-name>";
    // There are plain words after the markup, yet the whole title is dropped and "Fix it" is not
    // kept.
    marked.title = "<system-reminder>x</system-reminder> Fix it";

    auto explicitTitle = record("explicit", SessionStatus::idle, 0);
    explicitTitle.title = "<system-reminder>x</system-reminder>";
    // The flag protects the title even though it is nothing but markup; the prompt beside it is
    // still cleaned, and as nothing remains it becomes nullopt.
    explicitTitle.titleExplicit = true;
    explicitTitle.lastPrompt = "<system-reminder>only markup</system-reminder>";

    // A title that is explicitly not explicit is cleaned like one without the flag.
    auto notExplicit = record("not-explicit", SessionStatus::idle, 0);
    notExplicit.title = "<ide_selection>x</ide_selection>";
    notExplicit.titleExplicit = false;
    // Here the tags go but their content stays, and the double space shrinks to one: "see the
    // log".
    notExplicit.lastPrompt = "see <pasted_content id=2>the  log</pasted_content>";

    auto clean = record("clean", SessionStatus::error, 0);
    clean.lastPrompt = "plain words";
    clean.title = "plain title";

    const auto loaded =
        table({gate, marked, explicitTitle, notExplicit, clean, record("starting", SessionStatus::starting, 0),
               record("question", SessionStatus::waitingQuestion, 0), record("done-old", SessionStatus::done, -121),
               record("done-recent", SessionStatus::done, -120)});
    const auto restored = loaded.preparedForRestore(at(0), 120);

    // Nine records go in and one goes out: "done-old" is 121 seconds old against a limit of 120,
    // while "done-recent" at exactly 120 is kept.
    EXPECT_EQ(restored.sessions.size(), 8u);
    EXPECT_FALSE(restored.sessions.contains("done-old"));
    EXPECT_EQ(restored.sessions.at("done-recent").status, SessionStatus::done);

    const auto& g = restored.sessions.at("gate");
    EXPECT_EQ(g.status, SessionStatus::idle);
    // Tests whether the optionals are set at all, so an empty list left behind would fail too.
    EXPECT_FALSE(g.pendingPermission || g.queuedPermissions || g.pendingQuestion || g.questionReceipt ||
                 g.backgroundTasks);
    EXPECT_EQ(g.lastSequence, 77u);
    EXPECT_EQ(g.lastActivity, at(0));

    EXPECT_EQ(restored.sessions.at("starting").status, SessionStatus::idle);
    EXPECT_EQ(restored.sessions.at("question").status, SessionStatus::idle);
    // Running survives a restore, unlike starting and the two waiting statuses, which become idle.
    EXPECT_EQ(restored.sessions.at("marked").status, SessionStatus::running);
    EXPECT_EQ(restored.sessions.at("marked").lastPrompt, "/review");
    EXPECT_EQ(restored.sessions.at("marked").title, std::nullopt);
    EXPECT_EQ(restored.sessions.at("explicit").title, "<system-reminder>x</system-reminder>");
    EXPECT_EQ(restored.sessions.at("explicit").lastPrompt, std::nullopt);
    EXPECT_EQ(restored.sessions.at("not-explicit").title, std::nullopt);
    EXPECT_EQ(restored.sessions.at("not-explicit").lastPrompt, "see the log");
    // Compares the whole record, so a session with nothing to clean must come through with no
    // field altered.
    EXPECT_EQ(restored.sessions.at("clean"), clean);

    EXPECT_EQ(loaded.sessions.at("gate"), gate) << "the loaded table is left as it was";
    EXPECT_TRUE(SessionState{}.preparedForRestore(at(0), 120).sessions.empty());
}

TEST(SessionStateJsonTest, TableRoundTripsAndNeedsSessions) {
    SessionState state;
    state.apply(test::event("s/1", 5, AgentEvent::SessionStarted{"proj", "/p", std::nullopt}));
    state.apply(test::event("s/1", 6, AgentEvent::PermissionRequested{request("r1")}));
    // No start event comes before this one, yet the cases below need an "s2" record, so ending an
    // unknown session has to leave a record in the table.
    state.apply(test::event("s2", 7, AgentEvent::SessionEnded{}));
    const auto text = writeJson(state.toJson(), kPrettySorted);
    // Pretty with sorted keys, "/" escaped: "s\/1" sorts before "s2".
    EXPECT_TRUE(text.starts_with("{\n  \"sessions\" : {\n    \"s\\/1\" : {\n")) << text;
    const auto parsed = parseJson(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(SessionState::fromJson(*parsed), state);

    EXPECT_EQ(writeJson(SessionState{}.toJson(), kCompactSorted), R"({"sessions":{}})");
    // The "sessions" key must be present and must hold an object; an array is refused even when
    // empty.
    EXPECT_THROW(SessionState::fromJson(nlohmann::json::object()), JsonTypeError);
    EXPECT_THROW(SessionState::fromJson(nlohmann::json{{"sessions", nlohmann::json::array()}}), JsonTypeError);

    auto renamed = state.toJson();
    // The copied record still carries the id "s2", which disagrees with its new key.
    renamed["sessions"]["elsewhere"] = renamed["sessions"]["s2"];
    EXPECT_THROW(SessionState::fromJson(renamed), JsonTypeError) << "a record stored under another id";

    auto broken = state.toJson();
    // Leaves "s/1" intact, so the error shows that loading does not skip a bad record and keep the
    // rest.
    broken["sessions"]["s2"].erase("turns");
    EXPECT_THROW(SessionState::fromJson(broken), JsonTypeError) << "one bad record fails the table";
}

}  // namespace
}  // namespace corvane
