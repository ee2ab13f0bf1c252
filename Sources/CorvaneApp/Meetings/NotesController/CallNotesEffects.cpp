/*
 * Turns call changes and flow events into work on a call's notes. A change is logged and sent on
 * as an event; the driver applies it, and the effects it yields are carried out in order.
 * Starting, finishing and dropping notes are queued on the driver's chain and can outlast the send
 * that caused them, while the other effects act at once. The naming functions at the end combine
 * the latest call, the kept record and the current phase to say what a call is called.
 */
#include <QPointer>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

void CallNotesController::callChanged(const CallDetector::Change& change) {
    if (const auto* ended = std::get_if<CallDetector::Change::Ended>(&change.value)) {
        log(eventLine(CallNotesEvent::callEnded, ended->call.appId));
        send({Flow::Event::CallEnded{ended->at}});
        return;
    }
    // A call that came back is taken exactly as a new one.
    const OngoingCall& call = change.call();
    log(eventLine(CallNotesEvent::callStarted, call.appId));
    timers_.callStarted(call.appId);
    // With the switch off no event is looked up, yet the flow still hears of the call.
    if (switchedOn()) driver_.lookUpEvent(call);
    send({Flow::Event::CallStarted{call, now()}});
}

// The driver applies each event to the flow; the controller then carries out its effects in
// order, and the record, the island face and the timers follow the new phase.
void CallNotesController::send(const Flow::Event& event) {
    // The person's Stop ends the notes; the call program may well stay connected.
    if (std::holds_alternative<Flow::Event::Stop>(event.value) && takingNotes()) keeper_.live().notesStoppedByHand();
    // From here flow() is the new state and applied.old the one before, so the Stop check above
    // has to run first: it needs the phase the event found.
    const auto applied = driver_.apply(event, switchedOn(), autoStart());
    followPauseInRecord();
    for (const auto& effect : applied.effects) carryOut(effect);
    // Reached after any event that leaves the flow unpaused, not just a resume, so closePause also
    // gets called with no pause open.
    if (!flow().pausedSince()) keeper_.closePause(now());

    if (flow().phase() != applied.old.phase()) {
        if (const auto* failed = flow().phase().as<Phase::Failed>(); failed && keeper_.recordIsLive())
            keeper_.live().failed(failed->message);
        // Clearing the waiting line also ends a rewrite, as its second argument defaults to false.
        if (!flow().phase().is<Phase::Ready>()) {
            ending_.setReadyNotes(std::nullopt);
            ending_.setReadyWaiting(std::nullopt);
        }
        if (!flow().phase().is<Phase::Recording>()) setMuted(false);
        timers_.followPhase();
        face_.followPhase(flow().phase(), ending_.readyOutcome(), keeper_.savedTodos(), now());
    }
    driver_.forgetEventWithoutCall();
    face_.followMark(std::holds_alternative<Flow::Event::CallStarted>(event.value));
}

void CallNotesController::carryOut(const Flow::Effect& effect) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            // A queued step may run after the controller is gone; the pointer is then null and the
            // step does nothing.
            QPointer<CallNotesController> self(this);
            if constexpr (std::is_same_v<E, Flow::Effect::StartNotes>) {
                // Done now, while begin waits its turn. The step copies the call because the
                // effect lives only as long as send.
                keeper_.holdLive();
                driver_.enqueue([self, call = e.call, continuing = e.continuing](Done done) {
                    if (self) self->begin(call, continuing, std::move(done));
                });
            } else if constexpr (std::is_same_v<E, Flow::Effect::FinishNotes>) {
                driver_.enqueue([self](Done done) {
                    if (self) self->finish(true, std::move(done));
                });
            } else if constexpr (std::is_same_v<E, Flow::Effect::DropNotes>) {
                // Unless steps.finish takes over, the ending stamps droppedAt and removes the
                // folder 125 seconds later, but not if the record kept there has lost that stamp
                // by then.
                driver_.enqueue([self](Done done) {
                    if (self) self->finish(false, std::move(done));
                });
            } else if constexpr (std::is_same_v<E, Flow::Effect::RememberAlways>) {
                if (services_.defaults) services_.defaults->set("meetings.autoStart", true);
                log(eventLine(CallNotesEvent::alwaysOn));
            } else if constexpr (std::is_same_v<E, Flow::Effect::PauseNotes>) {
                keeper_.pause(flow().pausedSince().value_or(now()));
                log(eventLine(CallNotesEvent::paused));
            } else if constexpr (std::is_same_v<E, Flow::Effect::ResumeNotes>) {
                // The pause itself is closed in send, once the effects are done.
                log(eventLine(CallNotesEvent::resumed));
            }
        },
        effect.value);
}

// Finishing and writing a call's notes work on its audio and files; they are handed in.
void CallNotesController::finish(bool keeping, Done done) {
    // A supplied step replaces the ending entirely and takes over the duty to call `done`.
    if (services_.steps.finish) return services_.steps.finish(keeping, std::move(done));
    ending_.finishCall(keeping, std::move(done));
}

void CallNotesController::summarise(const MeetingRecord& record, const std::filesystem::path& folder, bool announce) {
    if (services_.steps.summarise) return services_.steps.summarise(record, folder, announce);
    ending_.writeNotes(record, folder, announce);
}

OngoingCall CallNotesController::current(const OngoingCall& call) const {
    const auto latest = links.latest();
    if (!latest || latest->appId != call.appId) return call;
    OngoingCall found = *latest;
    // Everything else comes from the latest call; this flag stays as the caller had it.
    found.byHand = call.byHand;
    return found;
}

std::string CallNotesController::callName(const OngoingCall& call) const {
    const OngoingCall now = current(call);
    auto site = now.site;
    // During an offer the record is ignored, so one from the same app can't lend its site to the
    // offered call.
    if (!site && keeper_.record() && keeper_.record()->appId == call.appId && !flow().phase().is<Phase::Offering>())
        site = keeper_.record()->site;
    // A site without a display name falls through to the app's name.
    if (site)
        if (const auto name = displayName(*site)) return std::string(*name);
    return now.appName;
}

std::optional<MeetingEvent> CallNotesController::event(const OngoingCall& call) const {
    if (keeper_.record() && keeper_.record()->appId == call.appId && keeper_.record()->event &&
        !flow().phase().is<Phase::Offering>())
        return keeper_.record()->event;
    return driver_.eventOf(call.appId);
}

std::optional<std::string> CallNotesController::readyTitle(const OngoingCall& call) const {
    const auto* ready = flow().phase().as<Phase::Ready>();
    // Ready alone isn't enough: the notes must be there and the app must match, else there is no
    // title.
    if (!ready || ready->call.appId != call.appId || !readyNotes()) return std::nullopt;
    return readyNotes()->title();
}

}  // namespace corvane
