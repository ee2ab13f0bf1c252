#include <cmath>

#include "CorvaneApp/Meetings/NotesController/CallAppQuitWatch.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

// Each timer keeps the phase it was set for: it acts only while the controller lives, the timer
// was not cancelled (its handle dropped), and the flow is still in exactly that phase.

void CallNotesController::scheduleLinger() {
    linger_.reset();
    lingerDue_.reset();
    if (!flow_.phase().is<Phase::Ready>() && !flow_.phase().is<Phase::Failed>()) return;
    lingerDue_ = now().addingSeconds(lingerFor);
    armLinger(lingerFor);
}

void CallNotesController::armLinger(double seconds) {
    if (!services_.clock) return;
    QPointer<CallNotesController> self(this);
    linger_ = services_.clock->after(std::max(0.0, seconds), [self, kept = flow_.phase()] {
        if (!self || self->flow_.phase() != kept) return;
        self->linger_.reset();
        self->lingerDue_.reset();
        self->send({Flow::Event::Dismiss{}});
    });
}

// Timers of the event loop stand still while the computer sleeps; the linger is due at its own
// time, so on waking it is set again for what is left of it.
void CallNotesController::woke() {
    rearmRemovals();
    if (!lingerDue_ || !linger_) return;
    armLinger(lingerDue_->secondsSince(now()));
}

void CallNotesController::followRecording() {
    if (!flow_.phase().is<Phase::Recording>()) {
        looking_.reset();
        if (quitWatch_) quitWatch_->stop();
        return;
    }
    watchTheMac();
    if (looking_) return;
    armLook();
}

void CallNotesController::armLook() {
    if (!services_.clock) return;
    QPointer<CallNotesController> self(this);
    looking_ = services_.clock->after(lookEvery, [self] {
        if (!self || !self->looking_) return;
        self->look();
        // The next look one second after this one ended, while still recording.
        if (self && self->looking_ && self->flow_.phase().is<Phase::Recording>()) self->armLook();
    });
}

// The watch's pass ends in the flow's tick, through which its own limits (silence, the call's end)
// run: the last words heard, and while the flow waits to be sure the call ended, whether its
// application is back on the microphone.
void CallNotesController::look() {
    const auto* recording = flow_.phase().as<Phase::Recording>();
    if (!recording) return;
    const OngoingCall call = recording->call;
    const Date at = now();
    // The sides' watch may end the recording (through the flow): then no tick follows.
    const Spoken spoken = services_.sides.look ? services_.sides.look(call, at) : Spoken{};
    if (!flow_.phase().is<Phase::Recording>()) return;
    Flow::Tick tick{at, std::nullopt, keeper_.lastWords, spoken.theirs};
    for (const auto& moment : {spoken.mine, spoken.theirs})
        if (moment && (!tick.lastSpeech || *tick.lastSpeech < *moment)) tick.lastSpeech = moment;
    if (flow_.isWaitingForCallBack() && links.isOnMicrophone) tick.callOnMic = links.isOnMicrophone(call.appId);
    send({tick});
}

void CallNotesController::followCountdown() {
    countdown_.reset();
    const auto* soon = flow_.phase().as<Phase::StartingSoon>();
    if (!soon) return;
    log("always: notes in " + std::to_string(int64_t(Flow::countdown)) + "s");
    if (!services_.clock) return;
    QPointer<CallNotesController> self(this);
    const double wait = std::max(0.0, soon->startsAt.secondsSince(now()));
    countdown_ = services_.clock->after(wait, [self, kept = flow_.phase()] {
        if (!self || self->flow_.phase() != kept) return;
        self->countdown_.reset();
        self->send({Flow::Event::Accept{self->now()}});
    });
}

void CallNotesController::followGlance() {
    std::optional<CallNotesGlance> next;
    if (flow_.phase().is<Phase::Ready>()) {
        switch (readyOutcome_) {
            case CallNotesPanel::Ready::notes:
                next = CallNotesGlance{CallNotesGlance::Ready{keeper_.savedTodos}};
                break;
            case CallNotesPanel::Ready::tooLittleSaid:
                next = CallNotesGlance{CallNotesGlance::TooLittleSaid{}};
                break;
            case CallNotesPanel::Ready::later:
                next = CallNotesGlance{CallNotesGlance::Later{}};
                break;
            case CallNotesPanel::Ready::notWritten:
                next = CallNotesGlance{CallNotesGlance::NotWritten{}};
                break;
        }
    } else if (flow_.phase().is<Phase::Writing>()) {
        next = CallNotesGlance{CallNotesGlance::Writing{}};
    }
    if (next == face_.glance) return;
    face_.glance = next;
    const std::optional<Date> at = next ? std::optional<Date>(now()) : std::nullopt;
    emit glanceChanged();
    if (at != face_.glanceAt) {
        face_.glanceAt = at;
        emit glanceAtChanged();
    }
    if (links.onChange) links.onChange();
}

void CallNotesController::refreshPillMark() {
    const auto mark = flow_.pillMark(now(), isMuted_);
    if (mark == face_.mark) return;
    face_.mark = mark;
    emit pillMarkChanged();
}

// The offer's "take notes?" shows for its first ten seconds and then turns to the quiet offer by
// itself, even when nothing else happens.
void CallNotesController::settleTheAsk() {
    if (face_.mark.kind != Flow::PillMark::Kind::ask) {
        face_.askSettle.reset();
        return;
    }
    if (face_.askSettle || !services_.clock) return;
    QPointer<CallNotesController> self(this);
    face_.askSettle = services_.clock->after(Flow::askWiden, [self] {
        if (!self) return;
        self->face_.askSettle.reset();
        self->refreshPillMark();
        self->settleTheAsk();
    });
}

void CallNotesController::skipCountdown() {
    if (!flow_.phase().is<Phase::StartingSoon>()) return;
    log("notes: countdown skipped");
    send({Flow::Event::Decline{}});
}

}  // namespace corvane
