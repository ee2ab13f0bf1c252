/*
 * Drives the notes flow as a state machine: each test brings a `Flow` into a state through events,
 * applies one more and compares the returned effects, the new phase and some of the remembered
 * times. `apply` takes the event and two settings, whether notes are enabled and whether they
 * start by themselves. The large table covers single transitions, and the later tests cover what
 * depends on time: the window for continuing, the shortest notes kept, the wait after the
 * microphone is let go, and silence. No test reads a clock; each time is a number of seconds given
 * to `flowAt`, so limits can be tested to the second.
 */
#include <gtest/gtest.h>

#include <functional>

#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane {
namespace {

using Flow = MeetingNotesFlow;
using Phase = Flow::Phase;
using Event = Flow::Event;
using Effect = Flow::Effect;
using Effects = std::vector<Effect>;
using Kind = Flow::PillMark::Kind;

// Times in the tests are offsets from one fixed moment. Negative offsets are fine and stand for
// something before the test's zero.
Date flowAt(double s) { return Date{1'700'000'000 + s}; }

// The start time is part of the call: two calls of the same application with different starts are
// different calls, which the row "saved of another call while writing" relies on.
OngoingCall appCall(const std::string& app, double startedAt = 0) {
    OngoingCall call;
    call.appId = app;
    call.appName = app;
    call.startedAt = flowAt(startedAt);
    return call;
}

const OngoingCall zoom = appCall("us.zoom.xos");
const OngoingCall teams = appCall("com.microsoft.teams2");

// Works on a copy, so the shared `zoom` and `teams` stay calls that were noticed rather than
// chosen.
OngoingCall byHand(OngoingCall call) {
    call.byHand = true;
    return call;
}

// `continuing` tells notes that go on from earlier ones apart from new notes; a wrong flag makes
// the effects unequal.
Effect start(const OngoingCall& call, bool continuing = false) { return Effect{Effect::StartNotes{call, continuing}}; }
const Effect finish{Effect::FinishNotes{}};
const Effect drop{Effect::DropNotes{}};
const Effect remember{Effect::RememberAlways{}};

Event callStarted(const OngoingCall& call, double at) { return Event{Event::CallStarted{call, flowAt(at)}}; }
Event callEnded(double at) { return Event{Event::CallEnded{flowAt(at)}}; }
Event accept(double at) { return Event{Event::Accept{flowAt(at)}}; }
// An empty `onMic` means that the tick says nothing about the microphone, which differs from
// false: false can set a let-go and true clears one. Passing `{}` gives the empty value, not
// false. `speech` and `them` are the times when speech was last heard, the second for the other
// side.
Event tick(double now, std::optional<bool> onMic = std::nullopt, std::optional<double> speech = std::nullopt,
           std::optional<double> them = std::nullopt) {
    auto time = [](std::optional<double> s) { return s ? std::optional<Date>(flowAt(*s)) : std::nullopt; };
    return Event{Flow::Tick{flowAt(now), onMic, time(speech), time(them)}};
}

// A flow that records `call` since `since`, reached through its own events.
Flow recordingFlow(const OngoingCall& call, double since) {
    // The effects of these steps are thrown away, so a test sees just those of its own event.
    // Automatic start is off, because with it a call would go to the countdown rather than to an
    // offer; accepting at the same second makes `since` both the start of the phase and the first
    // start.
    Flow flow(Flow::shortestKept);
    if (call.isByHand()) {
        if (call.isInPerson())
            flow.apply(Event{Event::TakeNotesInPerson{flowAt(since)}}, true, false);
        else
            flow.apply(Event{Event::TakeNotesOfApp{call, flowAt(since)}}, true, false);
    } else {
        flow.apply(callStarted(call, since), true, false);
        flow.apply(accept(since), true, false);
    }
    return flow;
}

// Stop carries no time and writes the notes whatever their length, so a recording of zero seconds
// reaches the writing phase here.
Flow writingFlow(const OngoingCall& call) {
    Flow flow = recordingFlow(call, 0);
    flow.apply(Event{Event::Stop{}}, true, false);
    return flow;
}

Phase recordingPhase(const OngoingCall& call, double since) { return Phase{Phase::Recording{call, flowAt(since)}}; }

// The rows fill these fields by position, so a new field belongs at the end, with a default.
// `before` is a function rather than a flow, so that each row builds its own, and `more` may stay
// empty when phase and effects say enough.
struct Row {
    const char* name;
    std::function<Flow()> before;
    Event event;
    bool enabled = true;
    bool autoStart = false;
    Phase phaseAfter;
    Effects effects;
    std::function<void(const Flow&)> more = {};
};

TEST(MeetingNotesFlowTest, EveryTransitionRowGivesItsPhaseAndEffects) {
    const auto idle = [] { return Flow(Flow::shortestKept); };
    const auto offering = [] {
        Flow f(Flow::shortestKept);
        f.apply(callStarted(zoom, 0), true, false);
        return f;
    };
    // With automatic start the same event leads to a countdown of three seconds: the call comes at
    // 0, and the phase holds 3.
    const auto soon = [] {
        Flow f(Flow::shortestKept);
        f.apply(callStarted(zoom, 0), true, true);
        return f;
    };
    const auto recording = [] { return recordingFlow(zoom, 0); };
    // Returns a function that builds the flow later, so the time is captured by value; it must
    // outlive this call.
    const auto letGo = [](double g) {
        return [g] {
            Flow f = recordingFlow(zoom, 0);
            f.apply(callEnded(g), true, false);
            return f;
        };
    };
    const auto ready = [] {
        Flow f = writingFlow(zoom);
        f.apply(Event{Event::Saved{"F", zoom}}, true, false);
        return f;
    };
    const auto failed = [] {
        Flow f = recordingFlow(zoom, 0);
        f.apply(Event{Event::Failed{"No room", zoom}}, true, false);
        return f;
    };
    // Notes in person have no call to come from, so the flow makes one that starts at the event's
    // time. It has to equal this one, built with the same 7.
    const OngoingCall room = OngoingCall::inPerson(flowAt(7));
    const Phase idlePhase{Phase::Idle{}};

    // Several rows come in pairs that differ in one thing. Sleep at 400 finishes a recording
    // started at 0, while sleep at 40 drops it, because notes under 300 seconds aren't kept. Notes
    // taken by hand are treated differently: their application quitting at 20 still finishes them.
    // A second start of the call being counted down leaves the end at 3 and doesn't move it to 5.
    // Results for another call, saved or failed, change nothing.
    const Row rows[] = {
        {"callStarted, notes off", idle, callStarted(zoom, 5), false, false, idlePhase, {}},
        {"callStarted, notes off, recording",
         recording,
         callStarted(teams, 5),
         false,
         false,
         recordingPhase(zoom, 0),
         {}},
        {"callStarted while recording by hand",
         [] { return recordingFlow(byHand(zoom), 0); },
         callStarted(teams, 5),
         true,
         false,
         recordingPhase(byHand(zoom), 0),
         {}},
        {"callStarted of the recorded application cancels the watch",
         letGo(50),
         callStarted(zoom, 60),
         true,
         false,
         recordingPhase(zoom, 0),
         {},
         [](const Flow& f) { EXPECT_FALSE(f.isWaitingForCallBack()); }},
        {"callStarted of another application finishes at the let-go",
         letGo(400),
         callStarted(teams, 410),
         true,
         false,
         Phase{Phase::Offering{teams}},
         {finish},
         [](const Flow& f) {
             // The notes end when the microphone was let go, not when the next call came ten
             // seconds later. Their 400 seconds are long enough to be kept, and the new call is
             // offered within the same event.
             EXPECT_EQ(f.lastNotesEndedAt(), flowAt(400));
             EXPECT_EQ(f.askedAt(), flowAt(410));
         }},
        {"callStarted of another application, no let-go, drops short notes",
         recording,
         callStarted(teams, 100),
         true,
         true,
         Phase{Phase::StartingSoon{teams, flowAt(103)}},
         {drop},
         [](const Flow& f) { EXPECT_EQ(f.lastNotesEndedAt(), flowAt(100)); }},
        {"callStarted of the countdown's application keeps it",
         soon,
         callStarted(zoom, 2),
         true,
         true,
         Phase{Phase::StartingSoon{zoom, flowAt(3)}},
         {}},
        {"callStarted, automatic start",
         idle,
         callStarted(zoom, 5),
         true,
         true,
         Phase{Phase::StartingSoon{zoom, flowAt(8)}},
         {}},
        {"callStarted replaces writing",
         [] { return writingFlow(zoom); },
         callStarted(teams, 5),
         true,
         false,
         Phase{Phase::Offering{teams}},
         {}},
        {"callEnded while offered", offering, callEnded(3), true, false, idlePhase, {}},
        {"callEnded while counting down", soon, callEnded(2), true, false, idlePhase, {}},
        {"callEnded by hand",
         [] { return recordingFlow(byHand(zoom), 0); },
         callEnded(3),
         true,
         false,
         recordingPhase(byHand(zoom), 0),
         {},
         [](const Flow& f) { EXPECT_FALSE(f.isWaitingForCallBack()); }},
        {"callEnded twice keeps the first let-go",
         letGo(40),
         callEnded(45),
         true,
         false,
         recordingPhase(zoom, 0),
         {},
         [](const Flow& f) { EXPECT_EQ(f.micLetGo(), flowAt(40)); }},
        {"accept an offer",
         offering,
         accept(4),
         true,
         false,
         recordingPhase(zoom, 4),
         {start(zoom)},
         [](const Flow& f) { EXPECT_EQ(f.firstStarted(), flowAt(4)); }},
        {"accept a countdown", soon, accept(3), true, true, recordingPhase(zoom, 3), {start(zoom)}},
        {"accept while idle", idle, accept(3), true, false, idlePhase, {}},
        {"acceptAlways an offer",
         offering,
         Event{Event::AcceptAlways{flowAt(4)}},
         true,
         false,
         recordingPhase(zoom, 4),
         {remember, start(zoom)}},
        {"acceptAlways while idle", idle, Event{Event::AcceptAlways{flowAt(4)}}, true, false, idlePhase, {remember}},
        {"takeNotesInPerson from ready",
         ready,
         Event{Event::TakeNotesInPerson{flowAt(7)}},
         true,
         false,
         recordingPhase(room, 7),
         {start(room)}},
        {"takeNotesInPerson, notes off", idle, Event{Event::TakeNotesInPerson{flowAt(7)}}, false, false, idlePhase, {}},
        {"takeNotesInPerson while offered",
         offering,
         Event{Event::TakeNotesInPerson{flowAt(7)}},
         true,
         false,
         Phase{Phase::Offering{zoom}},
         {}},
        {"takeNotesOfApp from failed",
         failed,
         Event{Event::TakeNotesOfApp{teams, flowAt(7)}},
         true,
         false,
         recordingPhase(byHand(teams), 7),
         {start(byHand(teams))},
         [](const Flow& f) { EXPECT_FALSE(f.lastNotesAppId()); }},
        {"pause",
         recording,
         Event{Event::Pause{flowAt(9)}},
         true,
         false,
         recordingPhase(zoom, 0),
         {Effect{Effect::PauseNotes{}}},
         [](const Flow& f) { EXPECT_EQ(f.pausedSince(), flowAt(9)); }},
        {"resume while not paused",
         recording,
         Event{Event::Resume{flowAt(9)}},
         true,
         false,
         recordingPhase(zoom, 0),
         {}},
        {"saved while writing",
         [] { return writingFlow(zoom); },
         Event{Event::Saved{"F", zoom}},
         true,
         false,
         Phase{Phase::Ready{"F", zoom}},
         {}},
        {"saved of another call while writing",
         [] { return writingFlow(zoom); },
         Event{Event::Saved{"F", appCall("us.zoom.xos", 99)}},
         true,
         false,
         Phase{Phase::Writing{zoom}},
         {}},
        {"saved while idle", idle, Event{Event::Saved{"F", zoom}}, true, false, idlePhase, {}},
        {"failed while recording",
         letGo(50),
         Event{Event::Failed{"No room", zoom}},
         true,
         false,
         Phase{Phase::Failed{"No room"}},
         {},
         [](const Flow& f) { EXPECT_FALSE(f.isWaitingForCallBack()); }},
        {"failed of another call while writing",
         [] { return writingFlow(zoom); },
         Event{Event::Failed{"No room", teams}},
         true,
         false,
         Phase{Phase::Writing{zoom}},
         {}},
        {"appQuit during the countdown", soon, Event{Event::AppQuit{zoom.appId, flowAt(2)}}, true, true, idlePhase, {}},
        {"appQuit of another application",
         soon,
         Event{Event::AppQuit{teams.appId, flowAt(2)}},
         true,
         true,
         Phase{Phase::StartingSoon{zoom, flowAt(3)}},
         {}},
        {"appQuit by hand finishes",
         [] { return recordingFlow(byHand(zoom), 0); },
         Event{Event::AppQuit{zoom.appId, flowAt(20)}},
         true,
         false,
         Phase{Phase::Writing{byHand(zoom)}},
         {finish}},
        {"appQuit watches",
         letGo(40),
         Event{Event::AppQuit{zoom.appId, flowAt(44)}},
         true,
         false,
         recordingPhase(zoom, 0),
         {},
         [](const Flow& f) {
             // Quitting doesn't move the let-go from 40 to 44. Both times are kept, since the
             // let-go dates the end of the notes and the quit lengthens the wait.
             EXPECT_EQ(f.micLetGo(), flowAt(40));
             EXPECT_EQ(f.quitAt(), flowAt(44));
         }},
        {"sleep during the countdown", soon, Event{Event::Sleep{flowAt(2)}}, true, true, idlePhase, {}},
        {"sleep writes long notes",
         recording,
         Event{Event::Sleep{flowAt(400)}},
         true,
         false,
         Phase{Phase::Writing{zoom}},
         {finish},
         [](const Flow& f) { EXPECT_TRUE(f.endedBySleep()); }},
        {"sleep drops short notes",
         recording,
         Event{Event::Sleep{flowAt(40)}},
         true,
         false,
         idlePhase,
         {drop},
         [](const Flow& f) { EXPECT_FALSE(f.endedBySleep()); }},
        {"decline an offer", offering, Event{Event::Decline{}}, true, false, idlePhase, {}},
        {"decline a countdown",
         soon,
         Event{Event::Decline{}},
         true,
         true,
         Phase{Phase::Offering{zoom}},
         {},
         [](const Flow& f) { EXPECT_FALSE(f.askedAt()); }},
        {"stop",
         letGo(10),
         Event{Event::Stop{}},
         true,
         false,
         Phase{Phase::Writing{zoom}},
         {finish},
         [](const Flow& f) {
             EXPECT_FALSE(f.isWaitingForCallBack());
             // Notes stopped by the user leave no application behind, so a new call of it won't be
             // taken as their continuation.
             EXPECT_FALSE(f.lastNotesAppId());
         }},
        {"dismiss ready", ready, Event{Event::Dismiss{}}, true, false, idlePhase, {}},
        {"dismiss while recording", recording, Event{Event::Dismiss{}}, true, false, recordingPhase(zoom, 0), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Flow flow = row.before();
        // The effects are compared as a sequence, so order counts: `remember` must come before
        // `start`. This call also changes the flow, so the phase and the extra checks have to
        // follow it.
        EXPECT_EQ(flow.apply(row.event, row.enabled, row.autoStart), row.effects);
        EXPECT_EQ(flow.phase(), row.phaseAfter);
        if (row.more) row.more(flow);
    }
}

TEST(MeetingNotesFlowTest, CallsOfTheSameApplicationContinueWithinTheWindow) {
    // The window is 120 seconds and includes its end. A call that seems to start before the
    // remembered end, here at 95 against 100, continues as well.
    for (const auto& [gap, continues] : {std::pair{120.0, true}, {121.0, false}, {-5.0, true}}) {
        SCOPED_TRACE(gap);
        Flow flow = recordingFlow(zoom, 0);
        flow.apply(Event{Event::Sleep{flowAt(100)}}, true, false);  // dropped, remembered
        const Effects effects = flow.apply(callStarted(zoom, 100 + gap), true, false);
        if (continues) {
            // A continued call skips the offer and records at once, and its first start stays at 0
            // rather than moving to the second call.
            EXPECT_EQ(effects, Effects{start(zoom, true)});
            EXPECT_EQ(flow.firstStarted(), flowAt(0));
        } else {
            EXPECT_EQ(effects, Effects{});
            EXPECT_EQ(flow.phase(), Phase{Phase::Offering{zoom}});
        }
    }
}

TEST(MeetingNotesFlowTest, NotesAnEarlierRunLeftUnfinishedContinueWhenTheirCallComesBack) {
    struct Row {
        const char* name;
        OngoingCall call;
        double at;  // the call found again, after the launch at 10
        Effects effects;
        Phase phase;
    };
    // The window runs from the launch at 10, not from the old start at -6: 130 is 120 seconds
    // after it and continues, 131 doesn't. Another application gets an ordinary offer even well
    // inside the window.
    for (const auto& row : std::vector<Row>{
             {"the same call", zoom, 14, {start(zoom, true)}, recordingPhase(zoom, 14)},
             {"at the window's end", zoom, 130, {start(zoom, true)}, recordingPhase(zoom, 130)},
             {"too late", zoom, 131, {}, Phase{Phase::Offering{zoom}}},
             {"another application", teams, 14, {}, Phase{Phase::Offering{teams}}},
         }) {
        SCOPED_TRACE(row.name);
        Flow flow(Flow::shortestKept);
        flow.rememberUnfinished(zoom.appId, flowAt(10), flowAt(-6));
        EXPECT_EQ(flow.apply(callStarted(row.call, row.at), true, false), row.effects);
        EXPECT_EQ(flow.phase(), row.phase);
        if (!row.effects.empty()) {
            EXPECT_EQ(flow.firstStarted(), flowAt(-6)) << "the notes' length counts from their first part";
        }
    }
    // The flow is recording another application here, and the remembered notes must not disturb
    // it.
    Flow recording = recordingFlow(teams, 0);
    recording.rememberUnfinished(zoom.appId, flowAt(10), flowAt(-6));
    EXPECT_EQ(recording.lastNotesAppId(), std::nullopt) << "only an idle flow takes it";
}

TEST(MeetingNotesFlowTest, KeepingIsMeasuredFromTheFirstStart) {
    // The limit belongs to the kept side: 300 seconds are written, 299 are dropped.
    for (const auto& [end, kept] : {std::pair{300.0, true}, {299.0, false}}) {
        SCOPED_TRACE(end);
        Flow flow = recordingFlow(zoom, 0);
        EXPECT_EQ(flow.apply(Event{Event::Sleep{flowAt(end)}}, true, false), Effects{kept ? finish : drop});
    }
}

// Each row starts from a recording of `zoom` since 0, applies `before` and then checks a single
// tick. An empty `endedAt` has a meaning of its own: the recording must still be running.
struct TickRow {
    const char* name;
    std::vector<Event> before;  // after recording zoom since 0
    Event tick;
    Effects effects;
    std::optional<double> endedAt;
};

TEST(MeetingNotesFlowTest, TheTickWatchFinishesHoldsAndWaits) {
    const Event pause{Event::Pause{flowAt(50)}};
    // A let-go at 400 finishes the notes five seconds later unless something holds it. Speech from
    // the other side holds it until that speech is five seconds old: heard at 402 it still holds
    // at 405, heard at 403 it no longer does at 408. That hold ends 900 seconds after the let-go,
    // at 1300. Quitting at 402 holds until 412. Many rows give a recent `speech` so that the
    // separate rule for 900 seconds of silence can't be what ends them.
    const TickRow rows[] = {
        {"let-go before the shortest notes", {callEnded(10)}, tick(29, false, 29), {}, std::nullopt},
        {"let-go, at the shortest notes", {callEnded(10)}, tick(30, false, 30), {drop}, 10},
        {"quit holds longer",
         {callEnded(400), Event{Event::AppQuit{zoom.appId, flowAt(402)}}},
         tick(411, {}, 411),
         {},
         std::nullopt},
        {"quit hold over",
         {callEnded(400), Event{Event::AppQuit{zoom.appId, flowAt(402)}}},
         tick(412, {}, 412),
         {finish},
         400},
        {"they still talk", {callEnded(400)}, tick(405, {}, 405, 402), {}, std::nullopt},
        {"they stopped 5 s ago", {callEnded(400)}, tick(408, {}, 408, 403), {finish}, 400},
        {"talking never beyond 900 s", {callEnded(400)}, tick(1300, {}, 1300, 1300), {finish}, 400},
        {"talking just under 900 s", {callEnded(400)}, tick(1299, {}, 1299, 1299), {}, std::nullopt},
        {"microphone taken again clears the let-go", {callEnded(400)}, tick(410, true, 410), {}, std::nullopt},
        {"a let-go from a tick", {callEnded(400), tick(401, true, 401)}, tick(402, false, 402), {}, std::nullopt},
        {"a let-go from a tick counts from there",
         {callEnded(400), tick(401, true, 401), tick(402, false, 402)},
         tick(407, {}, 407),
         {finish},
         402},
        {"paused: no silence finish", {pause}, tick(5000), {}, std::nullopt},
        {"paused: a let-go still finishes", {pause, callEnded(400)}, tick(405), {finish}, 400},
        {"silence", {}, tick(900, {}, std::nullopt), {finish}, 900},
        {"silence counts from the last speech", {}, tick(1099, {}, 200), {}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Flow flow = recordingFlow(zoom, 0);
        // The earlier events may include ticks of their own, which is how a let-go is cleared at
        // 401 and set anew at 402; the notes then end at 402, not 400.
        for (const auto& e : row.before) flow.apply(e, true, false);
        EXPECT_EQ(flow.apply(row.tick, true, false), row.effects);
        if (row.endedAt) {
            // The end is the let-go where there was one, so a tick at 412 still gives 400. When
            // silence ends the notes, it's the time of the tick.
            EXPECT_EQ(flow.lastNotesEndedAt(), flowAt(*row.endedAt));
        } else {
            EXPECT_EQ(flow.phase(), recordingPhase(zoom, 0));
        }
    }
}

TEST(MeetingNotesFlowTest, SilenceCountsFromTheLatestOfSpeechAndResume) {
    Flow flow = recordingFlow(OngoingCall::inPerson(flowAt(0)), 0);
    flow.apply(Event{Event::Pause{flowAt(400)}}, true, false);
    flow.apply(Event{Event::Resume{flowAt(500)}}, true, false);
    // Speech was last heard at 100, yet the silence counts from the resume at 500: 1399 is 899
    // seconds after it and 1400 is 900. Counted from the speech, the notes would have ended at
    // 1000.
    EXPECT_EQ(flow.apply(tick(1399, {}, 100), true, false), Effects{});
    EXPECT_EQ(flow.apply(tick(1400, {}, 100), true, false), Effects{finish});
    EXPECT_EQ(flow.phase(), Phase{Phase::Writing{OngoingCall::inPerson(flowAt(0))}});
    // A meeting in person leaves nothing for a later call to continue.
    EXPECT_FALSE(flow.lastNotesAppId());
}

TEST(MeetingNotesFlowTest, ThePhaseChangeRuleClearsWhatTheNewPhaseDoesNotKeep) {
    Flow flow = recordingFlow(zoom, 0);
    flow.apply(Event{Event::Pause{flowAt(10)}}, true, false);
    // Coming back to the same application keeps the recording and its pause.
    flow.apply(callStarted(zoom, 11), true, false);
    EXPECT_EQ(flow.pausedSince(), flowAt(10));
    EXPECT_EQ(flow.firstStarted(), flowAt(0));

    Flow asleep = recordingFlow(zoom, 0);
    // At 400 seconds the notes are long enough to be written, so the flow passes through writing
    // and, once saved, reaches ready.
    asleep.apply(Event{Event::Sleep{flowAt(400)}}, true, false);
    asleep.apply(Event{Event::Saved{"F", zoom}}, true, false);
    EXPECT_TRUE(asleep.endedBySleep());  // ready keeps the sleep line
    EXPECT_FALSE(asleep.firstStarted());
    asleep.apply(Event{Event::Dismiss{}}, true, false);
    EXPECT_FALSE(asleep.endedBySleep());  // idle does not
}

TEST(MeetingNotesFlowTest, ThePreviewTakesThePhaseAsGiven) {
    // The given time is taken neither as a pause nor as the moment of asking, because an offer
    // can't be paused. For the recording below the same argument becomes the start of the pause.
    const Flow offering = Flow::previewing(Phase{Phase::Offering{zoom}}, flowAt(3));
    EXPECT_FALSE(offering.pausedSince());
    EXPECT_FALSE(offering.askedAt());
    const Flow recording = Flow::previewing(recordingPhase(zoom, 5), flowAt(8), true);
    // The first start comes from the phase itself, 5, and not from the time passed beside it.
    EXPECT_EQ(recording.firstStarted(), flowAt(5));
    EXPECT_EQ(recording.pausedSince(), flowAt(8));
    EXPECT_TRUE(recording.endedBySleep());  // no phase-change rule in the initialiser
    EXPECT_EQ(recording.keepsFrom(), Flow::shortestKept);
}

TEST(MeetingNotesFlowTest, EqualityReadsThePrivateFields) {
    // The shortest length kept is part of the comparison, so two new flows with different limits
    // are unequal.
    EXPECT_NE(Flow(300), Flow(301));
    Flow a = recordingFlow(zoom, 0);
    Flow b = a;
    EXPECT_EQ(a, b);
    a.apply(callEnded(40), true, false);
    b.apply(callEnded(41), true, false);
    EXPECT_NE(a, b);  // only the let-go differs
    Flow c = recordingFlow(zoom, 0);
    Flow d = c;
    // Both sleeps drop the notes and lead to idle, so the phases match. The remembered ends, 10
    // and 11, must still tell the flows apart, since they decide how late a call may come and
    // still continue.
    c.apply(Event{Event::Sleep{flowAt(10)}}, true, false);
    d.apply(Event{Event::Sleep{flowAt(11)}}, true, false);
    EXPECT_EQ(c.phase(), d.phase());
    EXPECT_NE(c, d);  // only the remembered end differs
}

TEST(MeetingNotesFlowTest, PillMarksAndHandButtons) {
    struct Case {
        const char* name;
        Flow flow;
        double now;
        bool muted;
        Flow::PillMark mark;
        Flow::HandButton button;
    };
    Flow offered(Flow::shortestKept);
    offered.apply(callStarted(zoom, 100), true, false);
    Flow soon(Flow::shortestKept);
    soon.apply(callStarted(zoom, 100), true, true);
    Flow paused = recordingFlow(zoom, 0);
    paused.apply(Event{Event::Pause{flowAt(5)}}, true, false);
    Flow failed = recordingFlow(zoom, 0);
    failed.apply(Event{Event::Failed{"x", zoom}}, true, false);
    // The asking mark lasts for the ten seconds after the call was noticed at 100: it shows at
    // 109.9 and has turned into a plain offer at 110. A current time before the asking, 99, gives
    // the plain offer too. A pause wins over muting when both apply. While notes are being written
    // the button is busy, and after a failure it lets the user start again.
    const Case cases[] = {
        {"new flow", Flow(Flow::shortestKept), 0, false, Flow::PillMark::none(), Flow::HandButton::takeNotes},
        {"just asked", offered, 100, false, Flow::PillMark::of(Kind::ask), Flow::HandButton::takeNotesOfCall},
        {"asked 9.9 s ago", offered, 109.9, false, Flow::PillMark::of(Kind::ask), Flow::HandButton::takeNotesOfCall},
        {"asked 10 s ago", offered, 110, false, Flow::PillMark::of(Kind::offer), Flow::HandButton::takeNotesOfCall},
        {"asked in the future", offered, 99, false, Flow::PillMark::of(Kind::offer), Flow::HandButton::takeNotesOfCall},
        {"offered after a declined countdown",
         [&] {
             // Declines on a copy, because the countdown row further down needs `soon` still
             // counting. The declined countdown leaves no time of asking, so the mark is the plain
             // offer at once.
             Flow f = soon;
             f.apply(Event{Event::Decline{}}, true, true);
             return f;
         }(),
         101, false, Flow::PillMark::of(Kind::offer), Flow::HandButton::takeNotesOfCall},
        {"countdown", soon, 101, false, Flow::PillMark::startingSoon(flowAt(103)), Flow::HandButton::takeNotesOfCall},
        {"recording", recordingFlow(zoom, 0), 5, false, Flow::PillMark::of(Kind::recording), Flow::HandButton::stop},
        {"muted", recordingFlow(zoom, 0), 5, true, Flow::PillMark::of(Kind::muted), Flow::HandButton::stop},
        {"paused and muted", paused, 6, true, Flow::PillMark::of(Kind::paused), Flow::HandButton::stop},
        {"writing", writingFlow(zoom), 6, false, Flow::PillMark::none(), Flow::HandButton::busy},
        {"failed", failed, 6, false, Flow::PillMark::none(), Flow::HandButton::takeNotes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both answers are computed from the flow without changing it; the current time and the
        // muting are passed in rather than remembered.
        EXPECT_EQ(c.flow.pillMark(flowAt(c.now), c.muted), c.mark);
        EXPECT_EQ(c.flow.handButton(), c.button);
    }
    EXPECT_FALSE(Flow(Flow::shortestKept).isWaitingForCallBack());
}

}  // namespace
}  // namespace corvane
