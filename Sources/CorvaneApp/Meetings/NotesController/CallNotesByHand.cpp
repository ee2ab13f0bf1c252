#include "CallNotes/CallEventMatch.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"
#include "MeetingStore/MeetingFiles.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

void CallNotesController::pressHandButton() {
    switch (flow().handButton()) {
        case Flow::HandButton::takeNotes:
            takeNotesByHand();
            break;
        case Flow::HandButton::takeNotesOfCall:
            send({Flow::Event::Accept{now()}});
            break;
        case Flow::HandButton::stop:
            send({Flow::Event::Stop{}});
            break;
        case Flow::HandButton::busy:
            break;
    }
}

// The application that plays sound (the one in front when it is among them) is taken as a call
// started by hand; with nothing playing, the room itself. The calendar is asked first, for at most
// two seconds, so that the record begins with its event.
void CallNotesController::takeNotesByHand() {
    if (!switchedOn() || flow().handButton() != Flow::HandButton::takeNotes || driver_.waitsForHand()) return;
    const Date at = now();
    const auto front = services_.frontApplication ? services_.frontApplication() : std::nullopt;
    const auto source =
        HandNotesSource::app(links.playingApps ? links.playingApps() : std::vector<HandNotesSource::Player>{}, front);

    OngoingCall call;
    if (source) {
        call = OngoingCall{source->appId, source->name, at, std::nullopt, true};
        if (links.siteOf) call.site = links.siteOf(call);
    } else {
        call = OngoingCall::inPerson(at);
    }
    const bool inPerson = !source;
    const auto provider = inPerson ? std::nullopt : (call.site ? call.site : CallEventMatch::provider(call.appId));
    QPointer<CallNotesController> self(this);
    driver_.askForHand(call, at, provider, [self, call, inPerson, at](std::optional<MeetingEvent> event) {
        if (self) self->handStart(call, inPerson, at, std::move(event));
    });
}

namespace {

std::string eventFound(const std::optional<MeetingEvent>& event) {
    return event ? "event found, " + std::to_string(event->attendees.size()) + " other(s)" : "no event";
}

}  // namespace

void CallNotesController::handStart(const OngoingCall& call, bool inPerson, Date at,
                                    std::optional<MeetingEvent> event) {
    driver_.takeEvent(call, std::move(event));
    if (inPerson) {
        log(eventLine(CallNotesEvent::byHandInPerson, eventFound(callEvent())));
        send({Flow::Event::TakeNotesInPerson{at}});
    } else {
        log(eventLine(CallNotesEvent::byHandOfApp, call.appId, eventFound(callEvent())));
        send({Flow::Event::TakeNotesOfApp{call, at}});
    }
}

std::optional<OngoingCall> CallNotesController::inPersonCall() const {
    const auto* recording = flow().phase().as<Phase::Recording>();
    if (!recording || !recording->call.isByHand()) return std::nullopt;
    return recording->call;
}

std::string CallNotesController::callTitle(const OngoingCall& call) const {
    const auto found = event(call);
    if (call.isInPerson()) return MeetingFiles::title(found, callName(call), true, readyTitle(call), false);
    if (found) {
        if (auto name = found->name()) return *name;
        if (auto person = found->oneToOne()) return *person;
    }
    return callName(call);
}

}  // namespace corvane
