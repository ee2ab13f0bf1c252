/*
 * Joins the notes controller to the audio sides in both directions: one function has the sides
 * stop, the other builds the callbacks through which they read the controller and report back to
 * it. Whether notes are being taken, the pauses, the record, the health and the start check are
 * read afresh at each call, not copied when the hooks are made.
 */
#include <QPointer>

#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesHooks.hpp"

namespace corvane {

void CallNotesController::stopSides(bool keeping, std::function<void(SidesStopped)> done) {
    // With no stop step, `done` runs before this returns and gets an empty result: no languages,
    // no timed words, no voices report.
    if (!services_.sides.stop) {
        splittingVoices_ = false;
        return done({});
    }
    services_.sides.stop(keeping, std::move(done));
}

// The callbacks hold the controller weakly: a track's lines may arrive after it is gone.
CallSidesHooks CallNotesController::sidesHooks() {
    QPointer<CallNotesController> self(this);
    CallSidesHooks hooks;
    hooks.defaults = services_.defaults;
    hooks.clock = services_.clock;
    hooks.log = [self](const std::string& line) {
        if (self) self->log(line);
    };
    hooks.now = [this] { return now(); };
    hooks.recording = [this] { return takingNotes(); };
    hooks.wasPaused = [this](Date at) { return wasPaused(at); };
    hooks.wordsHeard = [this](MeetingSpeaker side) { return keeper_.wordsOf(side); };
    // The pointer leads into the keeper's own record, not to a copy; null means there is none.
    hooks.record = [this]() -> const MeetingRecord* { return keeper_.record() ? &*keeper_.record() : nullptr; };
    hooks.setRecord = [this](MeetingRecord record) { setRecord(std::move(record)); };
    hooks.saveSoon = [this] { saveSoon(); };
    hooks.heard = [self](const CallTrack::Event& event, MeetingSpeaker side) {
        if (self) self->heard(event, side);
    };
    hooks.hearing = [self](const std::vector<MeetingSegment>& held, const std::string& text, MeetingSpeaker side) {
        if (self) self->hearing(held, text, side);
    };
    hooks.health = [this] { return health_; };
    hooks.setHealth = [this](CallChannelHealth health) {
        // An unchanged value sends no signal, so the sides may report the same health repeatedly
        // without stirring the listeners.
        if (health == health_) return;
        health_ = health;
        emit healthChanged();
    };
    hooks.setMuted = [this](bool muted) { setMuted(muted); };
    hooks.startCheck = [this] { return startCheck_; };
    hooks.setStartCheck = [this](CallStartCheck check) {
        if (startCheck_ == check) return;
        startCheck_ = check;
        emit startCheckChanged();
    };
    hooks.setSplittingVoices = [this](bool splitting) { splittingVoices_ = splitting; };
    return hooks;
}

}  // namespace corvane
