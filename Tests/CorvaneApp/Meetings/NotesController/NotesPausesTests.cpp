// Pauses kept in the record, the computer's sleep and wake, and the call application quitting.
#include "NotesControllerTestBase.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

// Steps a controller through pauses, sleep and wake, and the call application quitting, on a clock
// that moves only when a test advances it. Most tests begin with recordingZoom(), which accepts a
// Zoom call and waits until the start-up chain is empty. After a wake the controller asks
// latestCall what is on, so a test changes monitorCall to decide what it finds. A second suite
// below covers the checks made while notes are being taken.
class NotesPausesTest : public NotesControllerTest {
protected:
    std::unique_ptr<CallNotesController> recordingZoom() {
        auto notes = make();
        notes->links.latestCall = [this] { return monitorCall; };
        notes->callChanged(started(zoom()));
        notes->pressHandButton();
        // ASSERT_TRUE returns nothing from its function, so it can't stand directly in one that
        // returns a pointer. The lambda gives it a void function; a failure leaves only the
        // lambda, and the notes are still returned.
        [&] { ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0; })); }();
        return notes;
    }
    std::optional<OngoingCall> monitorCall = zoom();
    std::vector<HandNotesSource::Player> playing;
};

TEST_F(NotesPausesTest, APauseIsKeptInTheRecordOnceAndClosedOnResume) {
    auto notes = recordingZoom();
    ASSERT_TRUE(notes->record());
    clock.advance(10);
    notes->send({Flow::Event::Pause{clock.now()}});
    // A second pause while one is open adds no entry and logs nothing, so the count stays at one.
    notes->send({Flow::Event::Pause{clock.now()}});
    EXPECT_EQ(count(CallNotesEvent::pauseKept), 1u);
    clock.advance(5);
    notes->send({Flow::Event::Resume{clock.now()}});
    EXPECT_EQ(count(CallNotesEvent::pauseClosed), 1u);
    // Resuming again finds no open pause: nothing changes, nothing is said.
    notes->send({Flow::Event::Resume{clock.now()}});
    EXPECT_EQ(count(CallNotesEvent::pauseClosed), 1u);
    ASSERT_EQ(notes->record()->pauses.size(), 1u);
    // Pauses are kept as seconds from the start of the record: paused after 10 and resumed 5 later
    // gives 10 to 15.
    EXPECT_EQ(notes->record()->pauses[0].start, 10);
    EXPECT_EQ(notes->record()->pauses[0].end, 15);
    // A pause covers its start, not its end.
    EXPECT_TRUE(notes->wasPaused(Date{start + 10}));
    EXPECT_TRUE(notes->wasPaused(Date{start + 14.9}));
    EXPECT_FALSE(notes->wasPaused(Date{start + 15}));
    EXPECT_FALSE(notes->wasPaused(Date{start + 9.9}));
    // Saved a second later.
    EXPECT_TRUE(notes->keeper().savePending());
}

TEST_F(NotesPausesTest, OnlyTheCallApplicationQuittingReachesTheFlow) {
    auto notes = recordingZoom();
    notes->appQuit("org.gnome.Terminal");
    // Searches by the start of the line, so a quit logged for some other application would be
    // caught too.
    EXPECT_TRUE(lines.end() == std::find_if(lines.begin(), lines.end(),
                                            [](const std::string& l) { return l.starts_with("call app quit"); }));
    notes->appQuit("us.zoom.xos");
    EXPECT_EQ(count(CallNotesEvent::appQuit, "us.zoom.xos"), 1u);
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(notes->flow().quitAt());
    EXPECT_EQ(*notes->flow().quitAt(), clock.now());
}

TEST_F(NotesPausesTest, SleepStopsTheNotesAndWakingTakesTheCallUpAgainWhenItIsStillOn) {
    auto notes = recordingZoom();
    notes->beforeSleep();
    EXPECT_TRUE(logged(CallNotesEvent::goingToSleep));
    EXPECT_FALSE(notes->flow().phase().is<Phase::Recording>());
    // The application's identifier is remembered across the sleep; the look after waking needs it
    // to tell whether the same call is still on.
    EXPECT_EQ(notes->stoppedBySleep(), "us.zoom.xos");
    clock.advance(3600);
    notes->afterWake();
    // The look comes five seconds after the wake, not at once: nothing is logged at 4.9 seconds,
    // and the last 0.1 brings it.
    clock.advance(4.9);
    EXPECT_FALSE(logged(CallNotesEvent::wokeStillOnCall, "us.zoom.xos"));
    clock.advance(0.1);
    EXPECT_TRUE(logged(CallNotesEvent::wokeStillOnCall, "us.zoom.xos"));
    // The look uses up the remembered application, so it is made once per sleep.
    EXPECT_FALSE(notes->stoppedBySleep());
    // The flow hears of the call again and offers it.
    EXPECT_NE(notes->flow().phase().call(), nullptr);
}

TEST_F(NotesPausesTest, WakingWithoutTheCallSaysItIsOverAndASecondSleepCancelsTheLook) {
    auto notes = recordingZoom();
    notes->beforeSleep();
    notes->afterWake();
    clock.advance(2);
    // Asleep again before the look: it never comes.
    notes->beforeSleep();
    clock.advance(10);
    EXPECT_FALSE(logged(CallNotesEvent::wokeCallOver));
    EXPECT_FALSE(logged(CallNotesEvent::wokeStillOnCall, "us.zoom.xos"));
    // With no call reported any more, the next look takes the other branch and says the call is
    // over.
    monitorCall.reset();
    notes->afterWake();
    clock.advance(5);
    EXPECT_EQ(count(CallNotesEvent::wokeCallOver), 1u);
}

TEST_F(NotesPausesTest, NotesByHandStoppedBySleepAreNotTakenUpAgain) {
    auto notes = make();
    playing = {{"firefox", "Firefox"}};
    notes->links.playingApps = [this] { return playing; };
    notes->pressHandButton();
    ASSERT_TRUE(notes->flow().phase().is<Phase::Recording>());
    notes->beforeSleep();
    // Notes started by hand have no detected call to come back to, so nothing is remembered and
    // the wake below has nothing to look for.
    EXPECT_FALSE(notes->stoppedBySleep());
    notes->afterWake();
    clock.advance(10);
    EXPECT_FALSE(logged(CallNotesEvent::wokeCallOver));
}

TEST_F(NotesPausesTest, ADifferentCallStartingMeanwhileForgetsTheSleep) {
    auto notes = recordingZoom();
    notes->beforeSleep();
    notes->afterWake();
    // A start from another application clears the remembered one and with it the pending look; ten
    // seconds on, well past the five, nothing has been logged.
    notes->callChanged(started(OngoingCall{"teams-for-linux", "Teams", clock.now(), std::nullopt, false}));
    EXPECT_FALSE(notes->stoppedBySleep());
    clock.advance(10);
    EXPECT_FALSE(logged(CallNotesEvent::wokeCallOver));
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace {

// Adds nothing to the base fixture; it groups the tests of what the flow's regular tick asks and
// ends.
class NotesWatchTest : public NotesControllerTest {};

TEST_F(NotesWatchTest, TheTickAsksWhetherTheCallIsBackOnlyWhileWaitingForIt) {
    struct Case {
        const char* name;
        bool onMicrophone;
        bool finishes;
    };
    for (const auto& c :
         std::vector<Case>{{"the application is back on the microphone", true, false}, {"it stays off", false, true}}) {
        SCOPED_TRACE(c.name);
        auto notes = make();
        std::vector<std::string> asked;
        notes->links.isOnMicrophone = [&](const std::string& appId) {
            asked.push_back(appId);
            return c.onMicrophone;
        };
        notes->callChanged(started(zoom(clock.now().secondsSince1970)));
        notes->pressHandButton();
        clock.advance(5);
        // Five seconds of ticks during the call ask nothing: the microphone matters only once the
        // call has ended.
        EXPECT_TRUE(asked.empty());
        notes->callChanged(CallDetector::Change{CallDetector::Change::Ended{zoom(), clock.now()}});
        // Long enough for the wait to run out when the application stays off the microphone; when
        // it is back, the same notes go on recording.
        clock.advance(400);
        EXPECT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), "us.zoom.xos");
        EXPECT_EQ(!notes->flow().phase().is<MeetingNotesFlow::Phase::Recording>(), c.finishes);
    }
}

TEST_F(NotesWatchTest, TheLastWordsHeardKeepTheNotesFromEndingInSilence) {
    auto notes = make();
    notes->send({MeetingNotesFlow::Event::TakeNotesInPerson{clock.now()}});
    ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0; }));
    clock.advance(800);
    // A line heard now: the silence counts from its end.
    notes->heard(MeetingSegment(MeetingSpeaker::them, 795, 800, "still talking"));
    clock.advance(200);
    EXPECT_TRUE(notes->flow().phase().is<MeetingNotesFlow::Phase::Recording>());
    // Silence is counted from second 800, where the last line ended, so it is now 200 seconds past
    // the limit.
    clock.advance(MeetingNotesFlow::silenceLimit);
    EXPECT_FALSE(notes->flow().phase().is<MeetingNotesFlow::Phase::Recording>());
}

}  // namespace
}  // namespace corvane::test
