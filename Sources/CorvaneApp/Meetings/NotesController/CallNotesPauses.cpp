#include "CorvaneApp/Meetings/NotesController/CallAppQuitWatch.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

// The record keeps the flow's pause: opened when notes pause, closed when they go on; a record
// that has its end is left alone.
void CallNotesController::followPauseInRecord() {
    if (!keeper_.recordIsLive || !keeper_.record || keeper_.record->endedAt) return;
    MeetingRecord changed = *keeper_.record;
    if (!changed.followPause(flow_.pausedSince(), now())) return;
    const bool paused = changed.isPaused();
    setRecord(std::move(changed));
    log(paused ? "notes: pause kept in the record" : "notes: pause closed in the record");
    saveSoon();
}

void CallNotesController::closePause(Date at) {
    if (keeper_.pauses.empty() || keeper_.pauses.back().to) return;
    keeper_.pauses.back().to = std::max(at, keeper_.pauses.back().from);
}

// From the start of recording the call application's processes are watched: the last one ending
// is its quit. A meeting in the room has no application.
void CallNotesController::watchTheMac() {
    const auto* recording = flow_.phase().as<Phase::Recording>();
    if (!recording || recording->call.isInPerson() || !links.processesOf) return;
    if (!quitWatch_) {
        quitWatch_ = std::make_unique<CallAppQuitWatch>();
        QPointer<CallNotesController> self(this);
        quitWatch_->onQuit = [self](const std::string& appId) {
            if (self) self->appQuit(appId);
        };
    }
    quitWatch_->watch(recording->call.appId, links.processesOf(recording->call.appId));
}

void CallNotesController::appQuit(const std::string& appId) {
    const auto* recording = flow_.phase().as<Phase::Recording>();
    if (!recording || recording->call.appId != appId) return;
    log("call app quit: " + appId);
    send({Flow::Event::AppQuit{appId, now()}});
}

void CallNotesController::beforeSleep() {
    wakeLook_.reset();
    const auto* recording = flow_.phase().as<Phase::Recording>();
    if (!recording) return;
    log("computer going to sleep: notes stop");
    // Notes started by hand are not taken up again on waking.
    stoppedBySleep_ = recording->call.byHand ? std::nullopt : std::optional<std::string>(recording->call.appId);
    send({Flow::Event::Sleep{now()}});
}

void CallNotesController::afterWake() {
    woke();
    if (!stoppedBySleep_) return;
    wakeLook_.reset();
    if (!services_.clock) return;
    QPointer<CallNotesController> self(this);
    wakeLook_ = services_.clock->after(wakeWait, [self] {
        if (!self) return;
        self->wakeLook_.reset();
        const std::string appId = *std::exchange(self->stoppedBySleep_, std::nullopt);
        const auto call = self->links.latestCall ? self->links.latestCall() : std::nullopt;
        if (call && call->appId == appId) {
            self->log("computer woke: " + appId + " still on a call");
            self->send({Flow::Event::CallStarted{*call, self->now()}});
        } else {
            self->log("computer woke: the call is over");
        }
    });
}

}  // namespace corvane
