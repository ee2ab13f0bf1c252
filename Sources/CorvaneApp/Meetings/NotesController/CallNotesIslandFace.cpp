/*
 * Keeps the pill's mark and the glance, and signals their changes. Events come in through
 * followMark() and followPhase(), and a finished recording through glanceAtRecording(). The mark
 * is pulled again from `markNow`, while a glance is worked out from the arguments. Two clock tasks
 * change what is shown later without any event; their callbacks hold the face weakly and look at
 * its state again before acting.
 */
#include "CorvaneApp/Meetings/NotesController/CallNotesIslandFace.hpp"

#include <QPointer>

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

CallNotesIslandFace::CallNotesIslandFace(IslandClock* clock, Reads reads, QObject* parent)
    : QObject(parent), clock_(clock), reads_(std::move(reads)) {}

// The timers die with the face.
CallNotesIslandFace::~CallNotesIslandFace() = default;

void CallNotesIslandFace::tellChanged() const {
    if (reads_.changed) reads_.changed();
}

// The mark is refreshed first, since settleTheAsk() decides by its kind. Dropping the task for a
// new call lets a full wait start; otherwise the old one would run on.
void CallNotesIslandFace::followMark(bool newCall) {
    refreshMark();
    if (newCall) askSettle_.reset();
    settleTheAsk();
}

void CallNotesIslandFace::refreshMark() {
    if (!reads_.markNow) return;
    const auto mark = reads_.markNow();
    if (mark == mark_) return;
    mark_ = mark;
    emit markChanged();
}

// The offer's "take notes?" shows for its first ten seconds and then turns to the quiet offer by
// itself, even when nothing else happens.
void CallNotesIslandFace::settleTheAsk() {
    if (mark_.kind != Flow::PillMark::Kind::ask) {
        askSettle_.reset();
        return;
    }
    // A running wait is left alone, so further events during the ask do not lengthen it.
    if (askSettle_ || !clock_) return;
    QPointer<CallNotesIslandFace> self(this);
    askSettle_ = clock_->after(Flow::askWiden, [self] {
        if (!self) return;
        // Cleared before settleTheAsk(), which returns early while a task is held; a mark that
        // still asks thus gets another wait.
        self->askSettle_.reset();
        self->refreshMark();
        self->settleTheAsk();
    });
}

void CallNotesIslandFace::followPhase(const Phase& phase, CallNotesPanel::Ready outcome, int64_t todos, Date now) {
    std::optional<CallNotesGlance> next;
    if (phase.is<Phase::Ready>()) {
        switch (outcome) {
            case CallNotesPanel::Ready::notes:
                next = CallNotesGlance{CallNotesGlance::Ready{todos}};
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
    } else if (phase.is<Phase::Writing>()) {
        next = CallNotesGlance{CallNotesGlance::Writing{}};
    }
    // An equal glance keeps its first moment: Writing at 100 and again at 105 stays at 100.
    if (next == glance_) return;
    glance_ = next;
    const std::optional<Date> at = next ? std::optional<Date>(now) : std::nullopt;
    emit glanceChanged();
    if (at != glanceAt_) {
        glanceAt_ = at;
        emit glanceAtChanged();
    }
    tellChanged();
}

void CallNotesIslandFace::glanceAtRecording(CallNotesGlance shown, Date now) {
    if (glance_ != shown) {
        glance_ = shown;
        emit glanceChanged();
    }
    if (glanceAt_ != now) {
        glanceAt_ = now;
        emit glanceAtChanged();
    }
    tellChanged();
    if (!clock_) return;
    QPointer<CallNotesIslandFace> self(this);
    glanceEnds_ = clock_->after(glanceFor, [self, now] {
        // The moment tells whose timer this is: a glance begun at 100 is due to end at 108, but if
        // another began at 104 the moments differ and this timer leaves it alone.
        if (!self || self->glanceAt_ != now || (self->reads_.idle && !self->reads_.idle())) return;
        if (self->glance_) {
            self->glance_.reset();
            emit self->glanceChanged();
        }
        self->glanceAt_.reset();
        emit self->glanceAtChanged();
        self->tellChanged();
    });
}

}  // namespace corvane

#include "moc_CallNotesIslandFace.cpp"
