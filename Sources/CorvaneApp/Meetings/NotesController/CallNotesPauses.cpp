#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

// The record keeps the flow's pause: opened when notes pause, closed when they go on; a record
// that has its end is left alone.
void CallNotesController::followPauseInRecord() {
    const std::optional<bool> paused = keeper_.followPause(flow().pausedSince(), now());
    if (!paused) return;
    log(eventLine(*paused ? CallNotesEvent::pauseKept : CallNotesEvent::pauseClosed));
    saveSoon();
}

void CallNotesController::appQuit(const std::string& appId) { timers_.appQuit(appId); }

void CallNotesController::beforeSleep() { timers_.beforeSleep(); }

// The removals and the linger keep their due dates across a sleep.
void CallNotesController::woke() {
    ending_.rearmRemovals();
    timers_.woke();
}

void CallNotesController::afterWake() {
    woke();
    timers_.afterWake();
}

void CallNotesController::skipCountdown() {
    if (!flow().phase().is<Phase::StartingSoon>()) return;
    log(eventLine(CallNotesEvent::countdownSkipped));
    send({Flow::Event::Decline{}});
}

}  // namespace corvane
