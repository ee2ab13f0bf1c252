/*
 * Checks the schedule by which calls wait for online notes and are tried again: who is due, which
 * calls a pass takes, when to look next and what a failed try leaves behind. The state sits in a
 * MeetingNotesWriter: whether it waits, how many tries it made, why there are no notes yet and the
 * earliest time for the next try. The functions get that state and the moment as arguments, so the
 * tests need neither a real clock nor a network.
 */
#include <gtest/gtest.h>

#include "CallNotes/OnlineNotesRedo.hpp"

namespace corvane {
namespace cloudnotesredotests {

using Redo = OnlineNotesRedo;
using Reason = OnlineNotesRoute::Reason;
using NoNotesYet = MeetingNotesWriter::NoNotesYet;

// The moment passed as now. Other times are offsets from it, so the tests can compare for equality
// whatever the real clock says.
const Date kNow{1'800'000'000};

MeetingNotesWriter writer(bool waits, int64_t tries, std::optional<NoNotesYet> none,
                          std::optional<double> notBeforeIn) {
    // The writer is dated two hours back. notBefore is an offset in seconds, negative for a time
    // already passed, and without one the field is left as it was made.
    MeetingNotesWriter made = MeetingNotesWriter::thisComputer(kNow.addingSeconds(-7200), waits);
    made.onlineTries = tries;
    made.noNotesYet = none;
    if (notBeforeIn) made.notBefore = kNow.addingSeconds(*notBeforeIn);
    return made;
}

Redo::Call call(const std::string& name, double startedHoursAgo, std::optional<MeetingNotesWriter> notes,
                bool ended = true) {
    MeetingRecord record;
    record.startedAt = kNow.addingSeconds(-startedHoursAgo * 3600);
    // Without an end the call counts as still running, which must keep it out of both waiting and
    // nextLook.
    if (ended) record.endedAt = record.startedAt.addingSeconds(600);
    record.notesWriter = std::move(notes);
    return {std::filesystem::path("/calls") / name, record};
}

TEST(OnlineNotesRedoSchedule, WhoIsDue) {
    struct Case {
        std::string name;
        MeetingNotesWriter writer;
        bool due;
    };
    // Being due takes three things at once: the writer waits, tries are left, and notBefore is
    // absent or not after now. One try is the limit for a call that has notes and three for one
    // without, so a single try uses up the first but not the second.
    const std::vector<Case> cases{
        {"not waiting", writer(false, 0, std::nullopt, std::nullopt), false},
        {"notes of its own, no try yet", writer(true, 0, std::nullopt, std::nullopt), true},
        {"notes of its own, its one try made", writer(true, 1, std::nullopt, std::nullopt), false},
        {"no notes, two tries, time passed", writer(true, 2, NoNotesYet::failed, -1), true},
        {"no notes, three tries", writer(true, 3, NoNotesYet::failed, -1), false},
        {"time exactly now", writer(true, 0, NoNotesYet::failed, 0), true},
        {"a second too early", writer(true, 0, NoNotesYet::failed, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Redo::isDue(c.writer, kNow), c.due);
    }
    EXPECT_EQ(Redo::maxTriesFor(writer(true, 0, std::nullopt, std::nullopt)), 1);
    EXPECT_EQ(Redo::maxTriesFor(writer(true, 0, NoNotesYet::offline, std::nullopt)), 3);
}

TEST(OnlineNotesRedoSchedule, TheThreeNewestEndedDueCallsWait) {
    const auto due = writer(true, 0, NoNotesYet::offline, std::nullopt);
    // The calls go in oldest first and come out newest first, cut to three, so 0900 and 1000 are
    // left over. The two newest of all are skipped: one has not ended, the other has no writer.
    const std::vector<Redo::Call> calls{call("0900", 5, due),
                                        call("1000", 4, due),
                                        call("1100", 3, due),
                                        call("1200", 2, due),
                                        call("1300", 1, due),
                                        call("live", 0.5, due, false),
                                        call("plain", 0.2, std::nullopt)};
    std::vector<std::string> names;
    for (const auto& [folder, record] : Redo::waiting(calls, kNow)) names.push_back(folder.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"1300", "1200", "1100"}));
}

TEST(OnlineNotesRedoSchedule, TheNextTimedLook) {
    const auto networkOnly = call("net", 1, writer(true, 0, NoNotesYet::offline, std::nullopt));
    const auto inTwoHours = call("later", 2, writer(true, 1, NoNotesYet::failed, 7200));
    const auto passed = call("passed", 3, writer(true, 1, NoNotesYet::failed, -60));
    // This call and the live one have a time 60 seconds ahead, the earliest still to come, so
    // counting either would give a wrong answer in the mixed case.
    const auto usedUp = call("used", 4, writer(true, 3, NoNotesYet::failed, 60));
    const auto live = call("live", 0.1, writer(true, 0, NoNotesYet::failed, 60), false);
    // Without a time there is nothing to set a timer for; such a call depends on the network
    // coming back.
    EXPECT_EQ(Redo::nextLook({networkOnly}, kNow), std::nullopt);
    EXPECT_EQ(Redo::nextLook({inTwoHours}, kNow), kNow.addingSeconds(7200));
    // A time already passed gives an hour from now, not a moment in the past that would ask for
    // another look at once.
    EXPECT_EQ(Redo::nextLook({passed}, kNow), kNow.addingSeconds(3600));
    EXPECT_EQ(Redo::nextLook({inTwoHours, passed, networkOnly, usedUp, live}, kNow), kNow.addingSeconds(3600));
    EXPECT_EQ(Redo::nextLook({usedUp, live}, kNow), std::nullopt);
}

TEST(OnlineNotesRedoSchedule, APassStartsWhenTheNetworkComesBack) {
    // The first argument is what the network was, the second what it is; an unknown earlier state
    // counts like having been down.
    EXPECT_TRUE(Redo::shouldStart(std::nullopt, true));
    EXPECT_TRUE(Redo::shouldStart(false, true));
    EXPECT_FALSE(Redo::shouldStart(true, true));
    EXPECT_FALSE(Redo::shouldStart(false, false));
    EXPECT_FALSE(Redo::shouldStart(true, false));
    EXPECT_FALSE(Redo::shouldStart(std::nullopt, false));
}

TEST(OnlineNotesRedoSchedule, TheStepFollowsTheRoute) {
    struct Case {
        OnlineNotesRoute route;
        Redo::Step step;
    };
    // Length concerns the one call, so that call is left; the other reasons would hold for the
    // next call as well, so the step is to stop.
    const std::vector<Case> cases{{{OnlineNotesRoute::Online{}}, Redo::Step::send},
                                  {{OnlineNotesRoute::Local{Reason::tooShort}}, Redo::Step::leave},
                                  {{OnlineNotesRoute::Local{Reason::tooLong}}, Redo::Step::leave},
                                  {{OnlineNotesRoute::Local{Reason::offline}}, Redo::Step::stop},
                                  {{OnlineNotesRoute::Local{Reason::settingOff}}, Redo::Step::stop},
                                  {{OnlineNotesRoute::Local{Reason::noToken}}, Redo::Step::stop},
                                  {{OnlineNotesRoute::Local{Reason::hiddenSwitchOff}}, Redo::Step::stop}};
    for (const auto& c : cases) EXPECT_EQ(Redo::step(c.route, std::nullopt), c.step);
}

TEST(OnlineNotesRedoSchedule, TheFirstWaitOfACallWithoutNotes) {
    const auto failed = Redo::withoutNotes({Redo::Missed::Failed{}}, kNow);
    ASSERT_TRUE(failed);
    // A failure waits an hour with no try counted, while being offline sets no time and waits for
    // the network. A call too short, or one made with the setting off, gets nullopt and does not
    // enter the schedule.
    EXPECT_EQ(*failed, MeetingNotesWriter::noNotes(NoNotesYet::failed, kNow, kNow.addingSeconds(3600)));
    EXPECT_TRUE(failed->waitsForOnline);
    EXPECT_EQ(failed->onlineTries, 0);
    const auto offline = Redo::withoutNotes({Redo::Missed::Local{Reason::offline}}, kNow);
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->noNotesYet, NoNotesYet::offline);
    EXPECT_EQ(offline->notBefore, std::nullopt);
    EXPECT_EQ(Redo::withoutNotes({Redo::Missed::Local{Reason::tooShort}}, kNow), std::nullopt);
    EXPECT_EQ(Redo::withoutNotes({Redo::Missed::Local{Reason::settingOff}}, kNow), std::nullopt);
}

TEST(OnlineNotesRedoSchedule, AfterAFailedTry) {
    // A request that never left gives its try back, never below none.
    EXPECT_EQ(Redo::afterFailedTry(writer(true, 0, NoNotesYet::offline, std::nullopt), true, kNow).onlineTries, 0);
    const auto givenBack = Redo::afterFailedTry(writer(true, 2, NoNotesYet::failed, 3600), true, kNow);
    EXPECT_EQ(givenBack.onlineTries, 1);
    EXPECT_TRUE(givenBack.waitsForOnline);
    EXPECT_EQ(givenBack.notBefore, kNow.addingSeconds(3600));
    // Each failed try without notes waits longer: an hour, six hours, a day; after the third, stop.
    for (const auto& [tries, wait] : std::vector<std::pair<int64_t, double>>{{0, 3600}, {1, 21600}, {2, 86400}}) {
        SCOPED_TRACE(tries);
        // The reason goes in as offline and must come out as failed, so the next wait is set by
        // time and not by the network alone.
        const auto next = Redo::afterFailedTry(writer(true, tries, NoNotesYet::offline, std::nullopt), false, kNow);
        EXPECT_TRUE(next.waitsForOnline);
        EXPECT_EQ(next.noNotesYet, NoNotesYet::failed);
        EXPECT_EQ(next.notBefore, kNow.addingSeconds(wait));
    }
    const auto given = Redo::afterFailedTry(writer(true, 3, NoNotesYet::failed, -5), false, kNow);
    EXPECT_FALSE(given.waitsForOnline);
    // Stopping clears the reason and the time along with the flag, but keeps the count at 3.
    EXPECT_EQ(given.noNotesYet, std::nullopt);
    EXPECT_EQ(given.notBefore, std::nullopt);
    EXPECT_EQ(given.onlineTries, 3);
    // Notes of its own: its one try is all it gets.
    const auto own = Redo::afterFailedTry(writer(true, 1, std::nullopt, std::nullopt), false, kNow);
    EXPECT_EQ(own, Redo::stopped(writer(true, 1, std::nullopt, std::nullopt)));
    EXPECT_FALSE(own.waitsForOnline);
}

}  // namespace cloudnotesredotests
}  // namespace corvane
