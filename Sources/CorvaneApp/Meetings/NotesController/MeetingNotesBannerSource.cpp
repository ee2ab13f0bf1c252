/*
 * Answers the banner's questions from the controller and passes the banner's actions on to the
 * controller or to the service callbacks. It keeps no call state of its own: each read asks the
 * model at that moment, so a value is as fresh as the repaint that wants it. Reads that need the
 * model have a fallback for when it is gone, and an action whose target is missing does nothing.
 * observe() closes the circle by telling the banner when to read again.
 */
#include "CorvaneApp/Meetings/NotesController/MeetingNotesBannerSource.hpp"

#include <utility>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "Platform/LocalModel/LocalModel.hpp"

namespace corvane {

MeetingNotesBannerSource::MeetingNotesBannerSource(CallNotesController& model, Services services)
    : model_(&model), services_(std::move(services)) {}

// A preview place set on the model wins over everything else. Otherwise the place is worked out
// from the online offer and the local model's availability, and a missing `online` callback counts
// as no offer.
NotesPlace MeetingNotesBannerSource::notesPlace() const {
    if (model_ && model_->previewNotesPlace) return *model_->previewNotesPlace;
    const CallNotesOffers::Online online = services_.online ? services_.online() : CallNotesOffers::Online::none();
    // The layer keeps what the server last answered; no request is made from a paint.
    ModelAvailability availability = ModelAvailability::needsOnDeviceModel();
    // With drillHidesModel set, the availability stays at needsOnDeviceModel even when a local
    // model is there.
    if (services_.localModel && !services_.drillHidesModel) availability = services_.localModel->availability();
    return NotesPlace::of(online, availability);
}

// Returned by value, so the idle phase given for a missing model is as good to hold as a real one.
MeetingNotesFlow::Phase MeetingNotesBannerSource::phase() const {
    return model_ ? model_->flow().phase() : MeetingNotesFlow::Phase{MeetingNotesFlow::Phase::Idle{}};
}

bool MeetingNotesBannerSource::endedBySleep() const { return model_ && model_->flow().endedBySleep(); }

// The offer and the countdown name the call as the pill does; once notes are written the title is
// the one their files carry, with the topic the notes gave the call.
std::string MeetingNotesBannerSource::callTitle(const OngoingCall& call) const {
    if (!model_) return call.appName;
    // A reference into the flow, used only within this call and not kept.
    const auto& shown = model_->flow().phase();
    if (shown.is<MeetingNotesFlow::Phase::Writing>() || shown.is<MeetingNotesFlow::Phase::Ready>())
        return MeetingFiles::title(model_->event(call), model_->callName(call), call.isInPerson(),
                                   model_->readyTitle(call), false);
    return model_->callTitle(call);
}

std::string MeetingNotesBannerSource::offerLine() const { return notesPlace().offerLine(); }

CallNotesPanel::Ready MeetingNotesBannerSource::readyOutcome() const {
    return model_ ? model_->readyOutcome() : CallNotesPanel::Ready::notes;
}

std::optional<MeetingNotes> MeetingNotesBannerSource::readyNotes() const {
    return model_ ? model_->readyNotes() : std::nullopt;
}

std::optional<std::string> MeetingNotesBannerSource::readyWaiting() const {
    return model_ ? model_->readyWaiting() : std::nullopt;
}

// Empty until the call has a record, and empty again once the record is gone.
std::optional<Date> MeetingNotesBannerSource::recordStartedAt() const {
    if (!model_ || !model_->record()) return std::nullopt;
    return model_->record()->startedAt;
}

// The system time stands in only when no clock was given.
Date MeetingNotesBannerSource::now() const { return services_.clock ? services_.clock->now() : Date::now(); }

std::optional<Date> MeetingNotesBannerSource::firstStarted() const {
    return model_ ? model_->flow().firstStarted() : std::nullopt;
}

bool MeetingNotesBannerSource::isPaused() const { return model_ && model_->isPaused(); }

std::optional<CallStartCheck> MeetingNotesBannerSource::startCheck() const {
    return model_ ? model_->startCheck() : std::nullopt;
}

CallChannelHealth MeetingNotesBannerSource::health() const { return model_ ? model_->health() : CallChannelHealth{}; }

int64_t MeetingNotesBannerSource::jotCount() const { return model_ ? model_->jotCount() : 0; }

// CallNotesController::mark() asks the same question but also needs a record, so a mark that is
// offered can still come back false.
bool MeetingNotesBannerSource::offersMark() const { return model_ && CallNotesPanel::offersMark(model_->flow()); }

void MeetingNotesBannerSource::send(const MeetingNotesFlow::Event& event) {
    if (model_) model_->send(event);
}

void MeetingNotesBannerSource::openLiveWindow(bool takeKeyboard) {
    if (services_.openLiveWindow) services_.openLiveWindow(takeKeyboard);
}

void MeetingNotesBannerSource::jot(const std::string& line) {
    if (services_.jot) services_.jot(line);
}

// False means either that there is no callback or that the callback placed no mark; the caller
// can't tell the two apart.
bool MeetingNotesBannerSource::mark() { return services_.mark && services_.mark(); }

void MeetingNotesBannerSource::copyText(const std::string& text) {
    if (services_.copyText) services_.copyText(text);
}

void MeetingNotesBannerSource::skipCountdown() {
    if (model_) model_->skipCountdown();
}

void MeetingNotesBannerSource::showNotes() {
    if (services_.showNotes) services_.showNotes();
}

void MeetingNotesBannerSource::copyNotes() {
    if (services_.copyNotes) services_.copyNotes();
}

// Every observable the banner reads, each with its own signal; the connections end with `context`.
void MeetingNotesBannerSource::observe(QObject* context, std::function<void()> changed) {
    // Without a context nothing would end the connections, and an empty function would throw when
    // called, so neither is connected.
    if (!context || !changed) return;
    if (model_) {
        CallNotesController* model = model_.data();
        // The braced list compiles only while all these signals have the same type; one with other
        // parameters needs its own connect. A step that emits several of them runs `changed` once
        // for each, as nothing here merges them.
        for (auto signal : {&CallNotesController::flowChanged, &CallNotesController::healthChanged,
                            &CallNotesController::startCheckChanged, &CallNotesController::callEventChanged,
                            &CallNotesController::jotCountChanged, &CallNotesController::readyNotesChanged,
                            &CallNotesController::readyOutcomeChanged, &CallNotesController::readyWaitingChanged})
            QObject::connect(model, signal, context, changed);
    }
    // Availability belongs to another object than the controller, so it needs its own connection;
    // notesPlace() reads it.
    if (services_.localModel)
        QObject::connect(services_.localModel, &LocalModel::availabilityChanged, context, changed);
}

}  // namespace corvane
