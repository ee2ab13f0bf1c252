// The timers that follow the flow (linger, countdown, the ask's ten seconds, the watch) and what
// the island shows of it (the glance and the pill's mark).
#include <QSignalSpy>

#include "NotesControllerTestBase.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;
using Kind = MeetingNotesFlow::PillMark::Kind;

// Checks each timer just before and just at its due time on the test's clock, then the phase,
// glance or pill mark that follows. Events go in through send() or callChanged(), and the phase
// they lead to decides which timer runs: a countdown before recording, a watch during it, a linger
// once the notes are ready. Leaving a phase has to stop its timer, which several tests show by
// advancing well past the old due time.
class NotesTimersTest : public NotesControllerTest {
protected:
    // Notes of the room, stopped and written: the flow is ready for `folder`.
    void readyIn(CallNotesController& notes, const std::string& folder) {
        notes.send({Flow::Event::TakeNotesInPerson{clock.now()}});
        // Copied before Stop moves the phase on, because Saved has to name the same call.
        const OngoingCall room = *notes.flow().phase().call();
        notes.send({Flow::Event::Stop{}});
        notes.send({Flow::Event::Saved{folder, room}});
        // A failure here ends only this helper; the calling test carries on.
        ASSERT_TRUE(notes.flow().phase().is<Phase::Ready>());
    }
};

TEST_F(NotesTimersTest, AReadyCallLingersTenMinutesThenGoesWithItsGlance) {
    auto notes = make();
    int changes = 0;
    notes->links.onChange = [&] { ++changes; };
    notes->send({Flow::Event::TakeNotesInPerson{clock.now()}});
    const OngoingCall room = *notes->flow().phase().call();
    notes->send({Flow::Event::Stop{}});
    EXPECT_EQ(notes->glance(), CallNotesGlance{CallNotesGlance::Writing{}});
    // Taking notes had no glance of its own, so writing is the first change counted.
    EXPECT_EQ(changes, 1);
    clock.advance(20);
    notes->send({Flow::Event::Saved{"09.30 Standup", room}});
    // A ready call without to-dos still glances, with none.
    EXPECT_EQ(notes->glance(), CallNotesGlance{CallNotesGlance::Ready{0}});
    // The glance carries the time it last changed, here the save at 20 seconds, not the stop.
    EXPECT_EQ(notes->glanceAt(), Date{start + 20});
    EXPECT_EQ(changes, 2);

    // The linger counts from the save: 599 seconds leave the call ready, and one more makes the
    // 600 that clear it.
    clock.advance(599);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Ready>());
    clock.advance(1);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Idle>());
    EXPECT_FALSE(notes->glance());
    EXPECT_FALSE(notes->glanceAt());
    // Losing the glance counts as a change as well.
    EXPECT_EQ(changes, 3);
}

TEST_F(NotesTimersTest, ANewOfferCancelsTheLinger) {
    auto notes = make();
    readyIn(*notes, "09.30 Standup");
    clock.advance(300);
    notes->callChanged(started(zoom(start + 300)));
    ASSERT_TRUE(notes->flow().phase().is<Phase::Offering>());
    // The old linger had 300 seconds left; had it survived, it would have fired within these 600.
    clock.advance(600);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Offering>());
}

TEST_F(NotesTimersTest, AWakeSetsTheLingerAgainForWhatIsLeft) {
    auto notes = make();
    readyIn(*notes, "09.30 Standup");
    clock.advance(400);
    // 400 of the 600 seconds are gone, so the timer is set for the remaining 200 rather than a
    // fresh ten minutes: 199 still ready, 200 idle.
    notes->woke();
    clock.advance(199);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Ready>());
    clock.advance(1);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Idle>());
}

TEST_F(NotesTimersTest, TheCountdownStartsNotesAtItsTimeAndIsLogged) {
    defaults->set("meetings.autoStart", true);
    auto notes = make();
    notes->callChanged(started(zoom()));
    const auto* soon = notes->flow().phase().as<Phase::StartingSoon>();
    ASSERT_TRUE(soon);
    // The countdown lasts three seconds from the call's start.
    EXPECT_EQ(soon->startsAt, Date{start + 3});
    EXPECT_TRUE(logged(CallNotesEvent::countdown, "3"));
    EXPECT_EQ(notes->pillMark(), Flow::PillMark::startingSoon(Date{start + 3}));
    clock.advance(2.9);
    EXPECT_TRUE(notes->flow().phase().is<Phase::StartingSoon>());
    clock.advance(0.1);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Recording>());
    EXPECT_EQ(notes->pillMark().kind, Kind::recording);
}

TEST_F(NotesTimersTest, ACountdownWhoseStartHasPassedFiresAtOnce) {
    defaults->set("meetings.autoStart", true);
    auto notes = make();
    notes->send({Flow::Event::CallStarted{zoom(start - 10), Date{start - 10}}});
    ASSERT_TRUE(notes->flow().phase().is<Phase::StartingSoon>());
    // The call began 10 seconds ago, so its start was due 7 seconds ago. The event itself only
    // enters the countdown; the overdue timer fires when the clock is next run, even by zero.
    clock.advance(0);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Recording>());
}

TEST_F(NotesTimersTest, SkippingTheCountdownGoesBackToTheOfferAndNoStartFollows) {
    defaults->set("meetings.autoStart", true);
    auto notes = make();
    notes->callChanged(started(zoom()));
    clock.advance(1);
    notes->skipCountdown();
    EXPECT_TRUE(logged(CallNotesEvent::countdownSkipped));
    EXPECT_TRUE(notes->flow().phase().is<Phase::Offering>());
    EXPECT_EQ(notes->pillMark().kind, Kind::offer);
    // Goes past the three-second mark, where a countdown left running would have started the
    // notes.
    clock.advance(10);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Offering>());
    // A late tap outside the countdown does nothing.
    notes->skipCountdown();
    EXPECT_EQ(count(CallNotesEvent::countdownSkipped), 1u);
}

TEST_F(NotesTimersTest, StartNowDuringTheCountdownStartsOnceOnly) {
    defaults->set("meetings.autoStart", true);
    int begins = 0;
    CallNotesController::Sides sides;
    sides.call = [&](const OngoingCall&, const CallSpeech&, double, CallNotesController::Done done) {
        ++begins;
        // Reports completion at once, so the controller's chain can empty and the wait below can
        // end.
        done();
    };
    auto notes = make({}, sides);
    notes->callChanged(started(zoom()));
    notes->send({Flow::Event::Accept{clock.now()}});
    ASSERT_TRUE(notes->flow().phase().is<Phase::Recording>());
    // Reaches the time the countdown would have fired; a timer still alive after Accept would show
    // as a second begin.
    clock.advance(3);
    ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0; }));
    EXPECT_EQ(begins, 1);
}

TEST_F(NotesTimersTest, TheAskLastsOnePeriodAndANewCallStartRestartsIt) {
    auto notes = make();
    notes->callChanged(started(zoom()));
    EXPECT_EQ(notes->pillMark().kind, Kind::ask);
    clock.advance(5);
    // The call is reported again: the ask counts ten seconds from now.
    notes->callChanged(started(zoom()));
    // The first ask would have ended at second 10. Restarted at 5, it still shows at 14.9 and
    // settles into the offer at 15.
    clock.advance(9.9);
    EXPECT_EQ(notes->pillMark().kind, Kind::ask);
    clock.advance(0.1);
    EXPECT_EQ(notes->pillMark().kind, Kind::offer);
    // Settled: no further period runs.
    clock.advance(60);
    EXPECT_EQ(notes->pillMark().kind, Kind::offer);
}

TEST_F(NotesTimersTest, TheWatchTicksTheFlowEverySecondWhileRecording) {
    auto notes = make();
    QSignalSpy flowSpy(notes.get(), &CallNotesController::flowChanged);
    notes->send({Flow::Event::TakeNotesInPerson{clock.now()}});
    // Nothing said for the flow's silence limit: its own tick finishes the notes.
    clock.advance(Flow::silenceLimit - 1);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Recording>());
    clock.advance(1);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Writing>());
    // Once not recording the watch stops.
    const int seen = int(flowSpy.count());
    clock.advance(60);
    EXPECT_EQ(flowSpy.count(), seen);
}

// Three controllers are destroyed with a timer pending: a countdown, a linger and an ask. A timer
// that outlived its controller would run on a destroyed object.
TEST_F(NotesTimersTest, TimersAreInertOnceTheControllerIsGone) {
    defaults->set("meetings.autoStart", true);
    {
        auto notes = make();
        notes->callChanged(started(zoom()));
        ASSERT_TRUE(notes->flow().phase().is<Phase::StartingSoon>());
    }
    {
        auto notes = make();
        readyIn(*notes, "09.30 Standup");
    }
    {
        // Without automatic start the same call leads to an offer, so the timer left pending is
        // the ask's.
        defaults->set("meetings.autoStart", false);
        auto notes = make();
        notes->callChanged(started(zoom()));
    }
    const auto before = lines.size();
    // Longer than all three timers, the 600-second linger included, so each would have come due.
    clock.advance(700);
    EXPECT_EQ(lines.size(), before);
}

TEST_F(NotesTimersTest, TheGlanceAndOnChangeFollowOnlyARealChange) {
    auto notes = make();
    int changes = 0;
    notes->links.onChange = [&] { ++changes; };
    QSignalSpy glanceSpy(notes.get(), &CallNotesController::glanceChanged);
    notes->send({Flow::Event::TakeNotesInPerson{clock.now()}});
    EXPECT_EQ(changes, 0);
    notes->send({Flow::Event::Stop{}});
    EXPECT_EQ(changes, 1);
    const auto firstAt = notes->glanceAt();
    // Events that leave the glance as it is.
    clock.advance(3);
    // The notes are being written by now, so neither the pause nor a second stop alters the
    // glance. Its time stays that of the first stop, three seconds back.
    notes->send({Flow::Event::Pause{clock.now()}});
    notes->send({Flow::Event::Stop{}});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(glanceSpy.count(), 1);
    EXPECT_EQ(notes->glanceAt(), firstAt);
}

}  // namespace
}  // namespace corvane::test
