#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

// The record keeps the flow's pause: opened when notes pause, closed when they go on; a record
// that has its end is left alone.
void CallNotesController::followPauseInRecord() {
    const std::optional<bool> paused = keeper_.followPause(flow().pausedSince(), now());
    if (!paused) return;
    log(*paused ? "notes: pause kept in the record" : "notes: pause closed in the record");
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
    log("notes: countdown skipped");
    send({Flow::Event::Decline{}});
}

}  // namespace corvane
