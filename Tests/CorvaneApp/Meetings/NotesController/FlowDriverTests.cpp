// The flow driver: one event at a time into the flow, its effects on one serial chain, and the
// calendar looked up once per call.
#include <QCoreApplication>
#include <QSignalSpy>

#include "CorvaneApp/Meetings/NotesController/CallNotesTabModel.hpp"
#include "NotesControllerTestBase.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;
using Kind = MeetingNotesFlow::PillMark::Kind;

class FlowDriverTest : public NotesControllerTest {};

TEST_F(FlowDriverTest, ObserversHearOnlyARealChangeButTheFollowUpsRunAfterEveryEvent) {
    auto notes = make();
    QSignalSpy flowSpy(notes.get(), &CallNotesController::flowChanged);
    CallNotesTabModel tab(*notes);
    QSignalSpy tabSpy(&tab, &CallsTabModel::changed);
    QSignalSpy markSpy(notes.get(), &CallNotesController::pillMarkChanged);

    // Nothing to dismiss while idle: the flow stays, nobody hears of it.
    notes->send({Flow::Event::Dismiss{}});
    EXPECT_EQ(flowSpy.count(), 0);
    EXPECT_EQ(markSpy.count(), 0);

    notes->callChanged(started(zoom()));
    EXPECT_EQ(flowSpy.count(), 1);
    EXPECT_EQ(tabSpy.count(), 1);
    ASSERT_TRUE(notes->flow().phase().is<Phase::Offering>());
    EXPECT_EQ(notes->pillMark().kind, Kind::ask);
    EXPECT_EQ(markSpy.count(), 1);
    EXPECT_EQ(notes->handButton(), Flow::HandButton::takeNotesOfCall);

    // An event the flow ignores changes no observable, yet the pill is looked at again: ten
    // seconds on, the ask has turned into the offer.
    clock.advance(10);
    EXPECT_EQ(notes->pillMark().kind, Kind::offer);
    notes->send({Flow::Event::Dismiss{}});
    EXPECT_EQ(flowSpy.count(), 1);
    EXPECT_EQ(markSpy.count(), 2);
}

TEST_F(FlowDriverTest, StartedAndResumedAlikeLogTheCallAndEndedLogsItsEnd) {
    auto notes = make();
    notes->callChanged(CallDetector::Change{CallDetector::Change::Resumed{zoom()}});
    EXPECT_TRUE(logged(CallNotesEvent::callStarted, "us.zoom.xos"));
    EXPECT_TRUE(notes->flow().phase().is<Phase::Offering>());
    notes->callChanged(CallDetector::Change{CallDetector::Change::Ended{zoom(), Date{start + 60}}});
    EXPECT_TRUE(logged(CallNotesEvent::callEnded, "us.zoom.xos"));
    EXPECT_TRUE(notes->flow().phase().is<Phase::Idle>());
    EXPECT_EQ(notes->pillMark().kind, Kind::none);
}

TEST_F(FlowDriverTest, AlwaysWritesAutomaticStartAndLogsIt) {
    auto notes = make();
    notes->callChanged(started(zoom()));
    notes->send({Flow::Event::AcceptAlways{clock.now()}});
    EXPECT_TRUE(logged(CallNotesEvent::alwaysOn));
    EXPECT_EQ(defaults->value("meetings.autoStart"), nlohmann::json(true));
    EXPECT_TRUE(notes->flow().phase().is<Phase::Recording>());
}

TEST_F(FlowDriverTest, PausesAreKeptAndClosedWhenNotesGoOn) {
    auto notes = make();
    notes->send({Flow::Event::TakeNotesInPerson{clock.now()}});
    clock.advance(5);
    notes->send({Flow::Event::Pause{clock.now()}});
    EXPECT_TRUE(logged(CallNotesEvent::paused));
    ASSERT_EQ(notes->keeper().pauses().size(), 1u);
    EXPECT_FALSE(notes->keeper().pauses()[0].to);
    clock.advance(7);
    notes->send({Flow::Event::Resume{clock.now()}});
    EXPECT_TRUE(logged(CallNotesEvent::resumed));
    ASSERT_EQ(notes->keeper().pauses().size(), 1u);
    EXPECT_EQ(notes->keeper().pauses()[0].from, Date{start + 5});
    EXPECT_EQ(notes->keeper().pauses()[0].to, Date{start + 12});
}

// The chain: a finish asked for while a begin still works waits for it. Each step says when it
// is done, here on the hand clock: the call's sides take three seconds to start.
TEST_F(FlowDriverTest, StepsOfTheChainNeverOverlapAndRunInTheOrderAsked) {
    std::vector<std::string> ran;
    int running = 0;
    int most = 0;
    std::vector<std::unique_ptr<IslandClock::Task>> working;
    auto step = [&](std::string name, double takes, CallNotesController::Done done) {
        ran.push_back(name + " start");
        most = std::max(most, ++running);
        working.push_back(clock.after(takes, [&, name, done] {
            ran.push_back(name + " end");
            --running;
            done();
        }));
    };
    CallNotesController::Sides sides;
    sides.call = [&](const OngoingCall& call, const CallSpeech&, double, CallNotesController::Done done) {
        step("sides of " + call.appName, 3, std::move(done));
    };
    CallNotesController::Steps steps;
    steps.finish = [&](bool keeping, CallNotesController::Done done) {
        step(keeping ? "finish" : "drop", 1, std::move(done));
    };
    auto notes = make(steps, sides);

    notes->callChanged(started(zoom()));
    notes->send({Flow::Event::Accept{clock.now()}});
    // Nothing runs inside send: the first step starts from the event loop.
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(waitUntil([&] { return !ran.empty(); }));
    // Stopped while the sides still start: the finish waits for them.
    notes->send({Flow::Event::Stop{}});
    EXPECT_EQ(notes->chainLength(), 2u);
    // All but the last moment of the sides' three seconds pass, and the finish still waits.
    clock.advance(2.9);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"sides of Zoom start"}));
    clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 3; }));
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0; }));
    EXPECT_EQ(ran,
              (std::vector<std::string>{"sides of Zoom start", "sides of Zoom end", "finish start", "finish end"}));
    EXPECT_EQ(most, 1);
}

TEST_F(FlowDriverTest, AStepThatSaysDoneTwiceStartsTheNextOnlyOnce) {
    int begins = 0;
    CallNotesController::Sides sides;
    sides.call = [&](const OngoingCall&, const CallSpeech&, double, CallNotesController::Done done) {
        ++begins;
        done();
        done();
    };
    int finishes = 0;
    CallNotesController::Steps steps;
    steps.finish = [&](bool, CallNotesController::Done done) {
        ++finishes;
        done();
    };
    auto notes = make(steps, sides);
    notes->callChanged(started(zoom()));
    notes->send({Flow::Event::Accept{clock.now()}});
    ASSERT_TRUE(waitUntil([&] { return begins == 1; }));
    notes->send({Flow::Event::Stop{}});
    ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0; }));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(finishes, 1);
}

// The calendar answers later, as the desktop's calendar store does.
class EventLookupTest : public NotesControllerTest {
protected:
    struct Asked {
        Date near;
        std::optional<MeetingLink::Provider> site;
        std::function<void(std::optional<MeetingEvent>)> answer;
    };
    void install(CallNotesController& notes) {
        notes.links.eventNear = [this](Date near, std::optional<MeetingLink::Provider> site,
                                       std::function<void(std::optional<MeetingEvent>)> done) {
            asked.push_back({near, site, std::move(done)});
        };
    }
    static MeetingEvent standup() { return MeetingEvent{"Standup", Date{start}, {"Ana", "Ben"}}; }
    std::vector<Asked> asked;
};

TEST_F(EventLookupTest, OneLookupPerIdenticalCallAndAnotherAfterAnyChange) {
    auto notes = make();
    install(*notes);
    notes->callChanged(started(zoom()));
    notes->callChanged(started(zoom()));
    ASSERT_EQ(asked.size(), 1u);
    // A desktop call application stands for its meeting service.
    EXPECT_EQ(asked[0].site, MeetingLink::Provider::zoom);
    EXPECT_EQ(asked[0].near, Date{start});
    // The offer does not wait for the calendar.
    EXPECT_TRUE(notes->flow().phase().is<Phase::Offering>());

    OngoingCall withSite = zoom();
    withSite.site = MeetingLink::Provider::googleMeet;
    notes->callChanged(started(withSite));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].site, MeetingLink::Provider::googleMeet);
}

TEST_F(EventLookupTest, TheAnswerIsKeptAndLoggedOnlyForTheCallStillLookedUp) {
    auto notes = make();
    install(*notes);
    notes->callChanged(started(zoom()));
    OngoingCall later = zoom(start + 30);
    notes->callChanged(started(later));
    ASSERT_EQ(asked.size(), 2u);
    // The first call's answer comes after the second call replaced it.
    asked[0].answer(standup());
    EXPECT_FALSE(notes->callEvent());
    EXPECT_FALSE(logged(CallNotesEvent::eventFound, "2"));
    asked[1].answer(standup());
    EXPECT_EQ(notes->callEvent(), standup());
    EXPECT_EQ(count(CallNotesEvent::eventFound, "2"), 1u);
    EXPECT_EQ(notes->event(later), standup());
}

TEST_F(EventLookupTest, NoAnswerWithinTwoSecondsIsNoneAndALaterOneIsIgnored) {
    auto notes = make();
    install(*notes);
    notes->callChanged(started(zoom()));
    clock.advance(1.9);
    EXPECT_FALSE(logged(CallNotesEvent::noEvent));
    clock.advance(0.1);
    EXPECT_EQ(count(CallNotesEvent::noEvent), 1u);
    asked[0].answer(standup());
    EXPECT_FALSE(notes->callEvent());
    EXPECT_FALSE(logged(CallNotesEvent::eventFound, "2"));
}

TEST_F(EventLookupTest, NoLookupWhileCallNotesAreSwitchedOff) {
    defaults->set("meetings.enabled", false);
    auto notes = make();
    install(*notes);
    notes->callChanged(started(zoom()));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(logged(CallNotesEvent::callStarted, "us.zoom.xos"));
    // The flow is told notes are off and offers nothing.
    EXPECT_TRUE(notes->flow().phase().is<Phase::Idle>());
}

TEST_F(EventLookupTest, TheEventIsForgottenOnceIdleWithNoCallLeft) {
    auto notes = make();
    install(*notes);
    std::optional<OngoingCall> monitorCall = zoom();
    notes->links.latestCall = [&] { return monitorCall; };
    notes->callChanged(started(zoom()));
    asked[0].answer(standup());
    ASSERT_TRUE(notes->callEvent());
    notes->send({Flow::Event::Decline{}});
    ASSERT_TRUE(notes->flow().phase().is<Phase::Idle>());
    // The monitor still has the call: the event stays for it.
    EXPECT_TRUE(notes->callEvent());
    monitorCall.reset();
    notes->callChanged(CallDetector::Change{CallDetector::Change::Ended{zoom(), clock.now()}});
    EXPECT_FALSE(notes->callEvent());
    EXPECT_FALSE(notes->eventCall());
}

}  // namespace
}  // namespace corvane::test
