/*
 * Checks that SessionOrder, an index kept up to date by small changes, gives the same answers as a
 * fresh sort of the SessionState table. A change is made to the table first, the ids it touched
 * are handed to update, and expectAgrees then compares the two sides. A table replaced as a whole
 * needs rebuild instead. The random test runs long mixes of events, answers and prunes from fixed
 * seeds, and the short tests cover replacement and odd id lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "SessionTestSupport.hpp"
#include "Sessions/SessionOrder.hpp"
#include "Sessions/SessionState.hpp"

namespace corvane {
namespace {

using test::request;

std::vector<std::string> sortedIDs(const SessionState& state) {
    std::vector<std::string> ids;
    for (const AgentSession& session : state.ordered()) ids.push_back(session.id);
    return ids;
}

std::vector<std::string> indexIDs(const SessionOrder& order) {
    std::vector<std::string> ids;
    for (const AgentSession& session : order.sessions()) ids.push_back(session.id);
    return ids;
}

// Every answer of the index against the same answer computed from a sort of the table.
void expectAgrees(const SessionOrder& order, const SessionState& state, const SessionState::ShownCards& since) {
    const auto sorted = state.ordered();
    // Stops the helper when the ids differ, so the loop below cannot read past the end of sorted
    // when the index holds more sessions than the table.
    ASSERT_EQ(indexIDs(order), sortedIDs(state));
    size_t place = 0;
    for (const AgentSession& session : order.sessions()) EXPECT_EQ(session, sorted[place++]);
    EXPECT_EQ(order.count(), state.sessions.size());
    EXPECT_EQ(order.attentionCount(), state.attentionCount());
    EXPECT_EQ(order.anyRunning(), std::any_of(sorted.begin(), sorted.end(), [](const AgentSession& s) {
                  return s.status == SessionStatus::running;
              }));
    EXPECT_EQ(order.focusedGate(), state.focusedGate());
    EXPECT_EQ(order.promotedGate(since), state.promotedGate(since));
    EXPECT_EQ(order.shownCards(), state.shownCards());
    // The set sorts and removes duplicates, so the index must list a folder once, in ascending
    // order, for as long as some session uses it. Sessions without a folder add nothing.
    std::set<std::string> folders;
    for (const AgentSession& session : sorted)
        if (session.cwd) folders.insert(*session.cwd);
    EXPECT_EQ(order.workingFolders(), std::vector<std::string>(folders.begin(), folders.end()));
    for (const auto& [id, session] : state.sessions) {
        ASSERT_NE(order.find(id), nullptr) << id;
        // Compares addresses, so the state passed in has to be the very table the index was last
        // built or updated from; an equal copy would fail.
        EXPECT_EQ(order.find(id), &session) << "the index reads the table in place";
        const auto placed =
            std::find_if(sorted.begin(), sorted.end(), [&, &id = id](const AgentSession& s) { return s.id == id; });
        // A place is the zero-based position in the sorted order.
        EXPECT_EQ(order.place(session), size_t(placed - sorted.begin())) << id;
    }
    EXPECT_EQ(order.find("never-seen"), nullptr);
}

// Random events from a few sessions whose times often tie, so that all three sort keys decide.
AgentEvent randomEvent(std::mt19937& random, uint64_t sequence) {
    // The standard fixes the output of mt19937, and a plain remainder keeps it the same on each
    // platform, so a failing seed can be replayed.
    const std::string id = "s" + std::to_string(random() % 24);
    const double when = double(random() % 12);  // few distinct times: ties are common
    switch (random() % 10) {
        case 0: {
            // Sessions come and go in a few folders, so folders are shared, emptied and refilled.
            AgentEvent::SessionStarted started;
            started.project = "p";
            // About one start in four carries no folder, which takes the session out of the folder
            // it had.
            if (random() % 4) started.cwd = "/work/" + std::to_string(random() % 5);
            return test::event(id, sequence, started, when);
        }
        case 1:
            return test::event(id, sequence, AgentEvent::StatusChanged{SessionStatus::running}, when);
        case 2:
            return test::event(id, sequence, AgentEvent::StatusChanged{SessionStatus::idle}, when);
        case 3:
            return test::event(id, sequence, AgentEvent::StatusChanged{SessionStatus::error}, when);
        case 4:
            // The sequence makes the request id unique, so repeated requests of one session queue
            // up behind each other.
            return test::event(id, sequence, AgentEvent::PermissionRequested{request("r" + std::to_string(sequence))},
                               when);
        case 5:
            return test::event(id, sequence, AgentEvent::TurnEnded{}, when);
        case 6:
            return test::event(id, sequence, AgentEvent::SessionEnded{}, when);
        case 7: {
            // Two terminals shared by many sessions: a newer one supersedes the others in its terminal.
            const int terminal = int(random() % 2);
            return test::event(
                id, sequence,
                AgentEvent::JumpTargetUpdated{test::jump("/dev/pts/" + std::to_string(terminal), 100 + terminal)},
                when);
        }
        // Cases 8 and 9 both land here, so plain activity is twice as frequent as any other event.
        default:
            return test::event(id, sequence, AgentEvent::Activity{"Read a file"}, when);
    }
}

TEST(SessionOrderTest, AgreesWithASortOverRandomChanges) {
    for (unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        SessionState state;
        SessionOrder order(state);
        SessionState::ShownCards since;
        // The step doubles as the event sequence. It only rises, so the events are not dropped as
        // stale even though their times jump back and forth.
        for (uint64_t step = 1; step <= 1500; ++step) {
            std::vector<std::string> changed;
            // Out of 20 picks, 15 send an event, 2 answer a gate, 2 prune and 1 records the shown
            // cards. While the table is empty, the answer picks fall through to the prune branch.
            const unsigned pick = random() % 20;
            if (pick < 15) {
                const AgentEvent event = randomEvent(random, step);
                changed = state.apply(event);
                // The event's own id is added to whatever apply reports, so it may appear twice;
                // update has to accept that.
                changed.push_back(event.sessionID);
            } else if (pick < 17 && !state.sessions.empty()) {
                // The person answers the front gate.
                if (auto gate = order.focusedGate()) {
                    changed = state.resolveGate(gate->sessionID, gate->requestID, PermissionDecision::allowOnce,
                                                test::at(double(step)));
                    changed.push_back(gate->sessionID);
                }
            } else if (pick < 19) {
                // Old finished sessions leave; the ids of the gone ones are the change.
                std::vector<std::string> done;
                // Collected before the prune, because removed sessions can no longer be read from
                // the table. The list names the done sessions whether or not the prune takes them.
                for (const auto& [id, session] : state.sessions)
                    if (session.status == SessionStatus::done) done.push_back(id);
                state.prune(test::at(20), 5);
                changed = done;
            } else {
                // The cards are kept for later steps, so promotedGate is compared against an older
                // picture while requests come and go. Nothing changed here, so update gets an
                // empty list.
                since = state.shownCards();
            }
            order.update(state, changed);
            expectAgrees(order, state, since);
            // A failed ASSERT only leaves expectAgrees. Without this check the loop would go on
            // and report the same break at each later step.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(SessionOrderTest, RebuildFollowsATableReplacedWholesale) {
    SessionState state;
    state.apply(test::event("a", 1, AgentEvent::StatusChanged{SessionStatus::running}));
    SessionOrder order(state);
    SessionState replacement;
    replacement.apply(test::event("b", 1, AgentEvent::PermissionRequested{request("rb")}));
    replacement.apply(test::event("c", 2, AgentEvent::SessionStarted{}));
    // The old entries are gone after this move, so the index must be rebuilt before it is asked
    // anything.
    state = std::move(replacement);
    order.rebuild(state);
    // The cards name request "old" for b while rb is pending, so promotedGate is compared with a
    // card that has since changed.
    expectAgrees(order, state, {{"b", "old"}});
    EXPECT_FALSE(order.anyRunning());
    EXPECT_EQ(order.focusedGate(), (SessionState::FocusedGate{"b", "rb"}));

    order.rebuild(SessionState{});
    EXPECT_EQ(order.count(), 0u);
    EXPECT_EQ(order.focusedGate(), std::nullopt);
}

TEST(SessionOrderTest, AnUnknownOrRepeatedIdChangesNothing) {
    SessionState state;
    state.apply(test::event("a", 1, AgentEvent::SessionStarted{}));
    SessionOrder order(state);
    // An id missing from the table must be skipped, and naming a twice must not place it twice.
    order.update(state, {"absent", "a", "a"});
    expectAgrees(order, state, {});
}

}  // namespace
}  // namespace corvane
