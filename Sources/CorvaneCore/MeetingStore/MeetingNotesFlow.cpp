/*
 * Decides, event by event, what happens to the notes of one call. `apply` sends each event to a
 * handler that changes the phase through `setPhase` and returns effects for the owner to carry
 * out. A recorded call that lets go of the microphone is not finished at once: `ending_` marks the
 * wait, and later ticks in `look` decide whether it is over. `finishAutomatically` then keeps or
 * drops the notes and leaves `lastNotes_`, by which `callStarted` recognises a call that comes
 * back. No clock is read here, so the waits move on only when ticks arrive.
 */
#include "MeetingStore/MeetingNotesFlow.hpp"

#include <algorithm>

namespace corvane {
namespace {

// Joins several lambdas into one visitor by inheriting the call operator of each.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool sameApp(const OngoingCall& a, const OngoingCall& b) { return a.appId == b.appId; }

}  // namespace

using Phase = MeetingNotesFlow::Phase;
using Event = MeetingNotesFlow::Event;
using Effect = MeetingNotesFlow::Effect;

// `Failed` and `Idle` hold no call and need their own overloads; the generic one takes the phases
// with a `call` member. The pointer leads into the phase and is good only until the phase is
// replaced.
const OngoingCall* Phase::call() const {
    return std::visit(Overloaded{
                          [](const Failed&) -> const OngoingCall* { return nullptr; },
                          [](const Idle&) -> const OngoingCall* { return nullptr; },
                          [](const auto& p) -> const OngoingCall* { return &p.call; },
                      },
                      value);
}

MeetingNotesFlow::MeetingNotesFlow(double keepingFrom) : keepsFrom_(keepingFrom) {}

MeetingNotesFlow MeetingNotesFlow::previewing(Phase phase, std::optional<Date> pausedSince, bool endedBySleep) {
    MeetingNotesFlow flow(shortestKept);
    // Set directly rather than through `setPhase`, as no transition takes place.
    flow.phase_ = std::move(phase);
    if (const auto* recording = flow.phase_.as<Phase::Recording>()) {
        flow.firstStarted_ = recording->since;
        flow.pausedSince_ = pausedSince;
    }
    flow.endedBySleep_ = endedBySleep;
    return flow;
}

std::optional<Date> MeetingNotesFlow::lastNotesEndedAt() const {
    return lastNotes_ ? std::optional<Date>(lastNotes_->endedAt) : std::nullopt;
}
std::optional<std::string> MeetingNotesFlow::lastNotesAppId() const {
    return lastNotes_ ? std::optional<std::string>(lastNotes_->appId) : std::nullopt;
}
std::optional<Date> MeetingNotesFlow::micLetGo() const { return ending_ ? ending_->micLetGo : std::nullopt; }
std::optional<Date> MeetingNotesFlow::quitAt() const { return ending_ ? ending_->quitAt : std::nullopt; }

// Entering a recording leaves the pause, resume and first-start times to the caller; entering any
// other phase clears them. The sleep mark lasts through writing and ready, so it can still be
// shown once the notes are saved. `ending_` is not touched here: whoever leaves a recording must
// reset it.
void MeetingNotesFlow::setPhase(Phase phase) {
    phase_ = std::move(phase);
    if (phase_.is<Phase::Recording>()) {
        endedBySleep_ = false;
        return;
    }
    pausedSince_.reset();
    resumedAt_.reset();
    firstStarted_.reset();
    if (!phase_.is<Phase::Writing>() && !phase_.is<Phase::Ready>()) endedBySleep_ = false;
}

void MeetingNotesFlow::startRecording(const OngoingCall& call, Date at) {
    // The phase comes first, then `firstStarted_`, which `callStarted` instead sets to an earlier
    // time when it continues notes.
    setPhase(Phase{Phase::Recording{call, at}});
    firstStarted_ = at;
}

std::vector<Effect> MeetingNotesFlow::finishAutomatically(const OngoingCall& call, Date endedAt) {
    // Notes started by hand are written however short they are, and leave nothing for a returning
    // call to continue.
    if (call.isByHand()) {
        ending_.reset();
        setPhase(Phase{Phase::Writing{call}});
        return {Effect{Effect::FinishNotes{}}};
    }
    // The length that decides the drop counts from the first part of continued notes, so it is
    // read before the phase change clears it.
    const std::optional<Date> first = firstStarted_;
    lastNotes_ = LastNotes{call.appId, endedAt, first};
    ending_.reset();
    // With a limit of 300 s, a call from 0 to 200 is dropped. If it returns at 260 and ends at
    // 340, the length counts from 0, so 340 s are enough and the notes are written.
    if (!first || endedAt.secondsSince(*first) >= keepsFrom_) {
        setPhase(Phase{Phase::Writing{call}});
        return {Effect{Effect::FinishNotes{}}};
    }
    setPhase(Phase{Phase::Idle{}});
    return {Effect{Effect::DropNotes{}}};
}

void MeetingNotesFlow::rememberUnfinished(std::string appId, Date endedAt, Date firstStarted) {
    if (!phase_.is<Phase::Idle>()) return;
    // This is the same record an automatic finish leaves, so `callStarted` treats both alike.
    lastNotes_ = LastNotes{std::move(appId), endedAt, firstStarted};
}

std::vector<Effect> MeetingNotesFlow::callStarted(const Event::CallStarted& event, bool enabled, bool autoStart) {
    if (!enabled) return {};
    std::vector<Effect> effects;
    if (const auto* recording = phase_.as<Phase::Recording>()) {
        // A recording started by hand is not disturbed by calls that begin meanwhile.
        if (recording->call.isByHand()) return {};
        if (sameApp(recording->call, event.call)) {
            // The recorded application's call is back, so the wait for its end is called off and
            // the recording goes on.
            ending_.reset();
            return {};
        }
        // Copied because finishing replaces the phase that `recording` points into.
        const OngoingCall current = recording->call;
        // If the old call had already let go of the microphone, it ended then and not when the new
        // one began.
        const Date end = ending_ && ending_->micLetGo ? *ending_->micLetGo : event.at;
        effects = finishAutomatically(current, end);
    }
    // Continues without asking, whatever `autoStart` says. For notes that ended at 1000, a start
    // at 1120 still continues them and one at 1121 does not.
    if (lastNotes_ && lastNotes_->appId == event.call.appId &&
        event.at.secondsSince(lastNotes_->endedAt) <= sameMeetingWindow) {
        const std::optional<Date> first = lastNotes_->firstStarted;
        setPhase(Phase{Phase::Recording{event.call, event.at}});
        firstStarted_ = first.value_or(event.at);
        effects.push_back(Effect{Effect::StartNotes{event.call, true}});
    } else if (autoStart) {
        const auto* soon = phase_.as<Phase::StartingSoon>();
        // A repeated start of the same application must not push the countdown back: begun at 10
        // it stays due at 13, even if another start comes at 12. Ticks do nothing in this phase,
        // so the owner has to act when the time is reached.
        if (!(soon && sameApp(soon->call, event.call)))
            setPhase(Phase{Phase::StartingSoon{event.call, event.at.addingSeconds(countdown)}});
    } else {
        setPhase(Phase{Phase::Offering{event.call}});
        askedAt_ = event.at;
    }
    return effects;
}

std::vector<Effect> MeetingNotesFlow::look(const Tick& tick, const OngoingCall& call, Date since) {
    if (ending_ && tick.callOnMic) {
        // Back on the microphone, both times are cleared but `ending_` stays, so the owner goes on
        // reporting `callOnMic` and a later let-go is noticed here.
        if (*tick.callOnMic) {
            ending_->micLetGo.reset();
            ending_->quitAt.reset();
        } else if (!ending_->micLetGo) {
            ending_->micLetGo = tick.now;
        }
    }
    if (ending_ && ending_->micLetGo) {
        const Date letGo = *ending_->micLetGo;
        // A quit replaces the 5 s hold by 10 s from the quit: let go at 100 and quit at 103 gives
        // 113, not 105.
        const Date hold = ending_->quitAt ? ending_->quitAt->addingSeconds(quitHold) : letGo.addingSeconds(micHold);
        // A recording is not ended this way in its first 30 s: begun at 0 and let go at 12, it
        // waits until 30 and not 17.
        const Date deadline = std::max(since.addingSeconds(shortestNotes), hold);
        // Speech from the other side within the last 5 s suggests the call still goes on, so it
        // delays the end, but for no more than 900 s after the let-go.
        const bool talking = tick.theirLastSpeech && tick.now.secondsSince(*tick.theirLastSpeech) < stillTalking;
        // The end handed on is the let-go time, so the waiting does not add to the call's length.
        if (tick.now >= deadline && !(talking && tick.now.secondsSince(letGo) < talkingLimit))
            return finishAutomatically(call, letGo);
    }
    // A pause holds off only the silence limit below; the check above ends a paused call as well.
    if (pausedSince_) return {};
    // Silence counts from the latest of the start, the last speech and the last resume. With
    // speech at 100 and a resume at 400, the limit is reached at 1300.
    const Date heard = std::max({tick.lastSpeech.value_or(since), resumedAt_.value_or(since), since});
    if (tick.now.secondsSince(heard) >= silenceLimit) return finishAutomatically(call, tick.now);
    return {};
}

std::vector<Effect> MeetingNotesFlow::apply(const Event& event, bool enabled, bool autoStart) {
    // Points into `phase_`, so a handler must copy what it needs before it changes the phase.
    const auto* recording = phase_.as<Phase::Recording>();
    const bool idleLike = phase_.is<Phase::Ready>() || phase_.is<Phase::Failed>() || phase_.is<Phase::Idle>();
    // Starts or marks the let-go of the recorded call's application.
    auto watchEnding = [this](Date at) {
        if (!ending_) ending_ = Ending{};
        // The first let-go time stands; later reports do not move it.
        if (!ending_->micLetGo) ending_->micLetGo = at;
    };

    return std::visit(
        Overloaded{
            [&](const Event::CallStarted& e) { return callStarted(e, enabled, autoStart); },
            [&](const Event::CallEnded& e) -> std::vector<Effect> {
                if (phase_.is<Phase::Offering>() || phase_.is<Phase::StartingSoon>()) {
                    setPhase(Phase{Phase::Idle{}});
                } else if (recording && !recording->call.isByHand()) {
                    // No effect yet: the notes run on until `look` finds the wait is over.
                    watchEnding(e.at);
                }
                return {};
            },
            [&](const Event::Accept& e) -> std::vector<Effect> {
                const OngoingCall* call =
                    phase_.is<Phase::Offering>() || phase_.is<Phase::StartingSoon>() ? phase_.call() : nullptr;
                if (!call) return {};
                // The copy is needed after `startRecording` has replaced the phase that `call`
                // points into.
                const OngoingCall taken = *call;
                startRecording(taken, e.at);
                return {Effect{Effect::StartNotes{taken, false}}};
            },
            [&](const Event::AcceptAlways& e) -> std::vector<Effect> {
                const OngoingCall* call =
                    phase_.is<Phase::Offering>() || phase_.is<Phase::StartingSoon>() ? phase_.call() : nullptr;
                // The choice is remembered even when there is no call left to accept.
                if (!call) return {Effect{Effect::RememberAlways{}}};
                const OngoingCall taken = *call;
                startRecording(taken, e.at);
                return {Effect{Effect::RememberAlways{}}, Effect{Effect::StartNotes{taken, false}}};
            },
            [&](const Event::TakeNotesInPerson& e) -> std::vector<Effect> {
                if (!idleLike || !enabled) return {};
                const OngoingCall room = OngoingCall::inPerson(e.at);
                // Forgetting the last notes keeps a later call of that application from being
                // joined to them.
                lastNotes_.reset();
                ending_.reset();
                startRecording(room, e.at);
                return {Effect{Effect::StartNotes{room, false}}};
            },
            [&](const Event::TakeNotesOfApp& e) -> std::vector<Effect> {
                if (!idleLike || !enabled) return {};
                OngoingCall byHand = e.call;
                byHand.byHand = true;
                lastNotes_.reset();
                ending_.reset();
                startRecording(byHand, e.at);
                return {Effect{Effect::StartNotes{byHand, false}}};
            },
            [&](const Event::Pause& e) -> std::vector<Effect> {
                if (!recording || pausedSince_) return {};
                pausedSince_ = e.at;
                return {Effect{Effect::PauseNotes{}}};
            },
            [&](const Event::Resume& e) -> std::vector<Effect> {
                if (!recording || !pausedSince_) return {};
                pausedSince_.reset();
                // Without this the silence before and during the pause would count, and the next
                // tick could end the recording.
                resumedAt_ = e.at;
                return {Effect{Effect::ResumeNotes{}}};
            },
            [&](const Event::Saved& e) -> std::vector<Effect> {
                const auto* writing = phase_.as<Phase::Writing>();
                // The call must match as well as the phase, so a late job for an earlier call
                // changes nothing.
                if (!writing || writing->call != e.call) return {};
                setPhase(Phase{Phase::Ready{e.folder, writing->call}});
                return {};
            },
            [&](const Event::Failed& e) -> std::vector<Effect> {
                const auto* writing = phase_.as<Phase::Writing>();
                // Notes can fail while being recorded or while being written.
                const OngoingCall* call = recording ? &recording->call : writing ? &writing->call : nullptr;
                if (!call || *call != e.call) return {};
                lastNotes_.reset();
                ending_.reset();
                setPhase(Phase{Phase::Failed{e.message}});
                return {};
            },
            [&](const Event::AppQuit& e) -> std::vector<Effect> {
                if (const auto* soon = phase_.as<Phase::StartingSoon>()) {
                    if (soon->call.appId == e.appId) setPhase(Phase{Phase::Idle{}});
                    return {};
                }
                if (!recording || recording->call.appId != e.appId) return {};
                // Notes taken by hand finish as soon as their application quits, without a wait.
                if (recording->call.isByHand()) return finishAutomatically(OngoingCall(recording->call), e.at);
                watchEnding(e.at);
                ending_->quitAt = e.at;
                return {};
            },
            [&](const Event::Sleep& e) -> std::vector<Effect> {
                if (phase_.is<Phase::StartingSoon>()) {
                    setPhase(Phase{Phase::Idle{}});
                    return {};
                }
                if (!recording) return {};
                auto effects = finishAutomatically(OngoingCall(recording->call), e.at);
                // Set after the phase change, and only when notes are being written; dropped notes
                // leave no mark.
                if (phase_.is<Phase::Writing>()) endedBySleep_ = true;
                return effects;
            },
            [&](const Tick& t) -> std::vector<Effect> {
                if (!recording) return {};
                const Phase::Recording current = *recording;
                return look(t, current.call, current.since);
            },
            [&](const Event::Decline&) -> std::vector<Effect> {
                if (phase_.is<Phase::Offering>()) {
                    setPhase(Phase{Phase::Idle{}});
                } else if (const auto* soon = phase_.as<Phase::StartingSoon>()) {
                    const OngoingCall call = soon->call;
                    setPhase(Phase{Phase::Offering{call}});
                    // Turning down the countdown leaves the plain offer: with no asking time,
                    // `pillMark` skips the wide question.
                    askedAt_.reset();
                }
                return {};
            },
            [&](const Event::Stop&) -> std::vector<Effect> {
                if (!recording) return {};
                const OngoingCall call = recording->call;
                // A stop is final: there is no length check, and the same application's next call
                // is not joined to these notes.
                lastNotes_.reset();
                ending_.reset();
                setPhase(Phase{Phase::Writing{call}});
                return {Effect{Effect::FinishNotes{}}};
            },
            [&](const Event::Dismiss&) -> std::vector<Effect> {
                if (phase_.is<Phase::Ready>() || phase_.is<Phase::Failed>()) setPhase(Phase{Phase::Idle{}});
                return {};
            },
        },
        event.value);
}

MeetingNotesFlow::PillMark MeetingNotesFlow::pillMark(Date now, bool muted) const {
    using Kind = PillMark::Kind;
    if (phase_.is<Phase::Offering>()) {
        if (askedAt_) {
            const double since = now.secondsSince(*askedAt_);
            // The wide question shows for the first 10 s. If the clock was set back, the
            // difference is negative and the plain offer shows.
            if (since >= 0 && since < askWiden) return PillMark::of(Kind::ask);
        }
        return PillMark::of(Kind::offer);
    }
    if (const auto* soon = phase_.as<Phase::StartingSoon>()) return PillMark::startingSoon(soon->startsAt);
    if (phase_.is<Phase::Recording>()) {
        // Paused takes precedence over muted.
        if (pausedSince_) return PillMark::of(Kind::paused);
        return PillMark::of(muted ? Kind::muted : Kind::recording);
    }
    return PillMark::none();
}

MeetingNotesFlow::HandButton MeetingNotesFlow::handButton() const {
    if (phase_.is<Phase::Offering>() || phase_.is<Phase::StartingSoon>()) return HandButton::takeNotesOfCall;
    if (phase_.is<Phase::Recording>()) return HandButton::stop;
    if (phase_.is<Phase::Writing>()) return HandButton::busy;
    // Ready, failed and idle remain, the same phases in which `apply` accepts starting notes by
    // hand.
    return HandButton::takeNotes;
}

}  // namespace corvane
