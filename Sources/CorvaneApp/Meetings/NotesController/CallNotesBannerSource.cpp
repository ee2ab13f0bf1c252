#include "CorvaneApp/Meetings/NotesController/CallNotesBannerSource.hpp"

#include <utility>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "Platform/LocalModel/LocalModel.hpp"

namespace corvane {

CallNotesBannerSource::CallNotesBannerSource(CallNotesController& model, Services services)
    : model_(&model), services_(std::move(services)) {}

NotesPlace CallNotesBannerSource::notesPlace() const {
    if (model_ && model_->previewNotesPlace) return *model_->previewNotesPlace;
    const CallNotesOffers::Online online = services_.online ? services_.online() : CallNotesOffers::Online::none();
    // The layer keeps what the server last answered; no request is made from a paint.
    ModelAvailability availability = ModelAvailability::needsOnDeviceModel();
    if (services_.localModel && !services_.drillHidesModel) availability = services_.localModel->availability();
    return NotesPlace::of(online, availability);
}

MeetingNotesFlow::Phase CallNotesBannerSource::phase() const {
    return model_ ? model_->flow().phase() : MeetingNotesFlow::Phase{MeetingNotesFlow::Phase::Idle{}};
}

bool CallNotesBannerSource::endedBySleep() const { return model_ && model_->flow().endedBySleep(); }

// The offer and the countdown name the call as the pill does; once notes are written the title is
// the one their files carry, with the topic the notes gave the call.
std::string CallNotesBannerSource::callTitle(const OngoingCall& call) const {
    if (!model_) return call.appName;
    const auto& shown = model_->flow().phase();
    if (shown.is<MeetingNotesFlow::Phase::Writing>() || shown.is<MeetingNotesFlow::Phase::Ready>())
        return MeetingFiles::title(model_->event(call), model_->callName(call), call.isInPerson(),
                                   model_->readyTitle(call), false);
    return model_->callTitle(call);
}

std::string CallNotesBannerSource::offerLine() const { return notesPlace().offerLine(); }

CallNotesPanel::Ready CallNotesBannerSource::readyOutcome() const {
    return model_ ? model_->readyOutcome() : CallNotesPanel::Ready::notes;
}

std::optional<MeetingNotes> CallNotesBannerSource::readyNotes() const {
    return model_ ? model_->readyNotes() : std::nullopt;
}

std::optional<std::string> CallNotesBannerSource::readyWaiting() const {
    return model_ ? model_->readyWaiting() : std::nullopt;
}

bool CallNotesBannerSource::readyRewriting() const { return model_ && model_->readyRewriting(); }

std::optional<Date> CallNotesBannerSource::recordStartedAt() const {
    if (!model_ || !model_->record()) return std::nullopt;
    return model_->record()->startedAt;
}

Date CallNotesBannerSource::now() const { return services_.clock ? services_.clock->now() : Date::now(); }

std::optional<Date> CallNotesBannerSource::firstStarted() const {
    return model_ ? model_->flow().firstStarted() : std::nullopt;
}

bool CallNotesBannerSource::isPaused() const { return model_ && model_->isPaused(); }

std::optional<CallStartCheck> CallNotesBannerSource::startCheck() const {
    return model_ ? model_->startCheck() : std::nullopt;
}

CallChannelHealth CallNotesBannerSource::health() const { return model_ ? model_->health() : CallChannelHealth{}; }

int64_t CallNotesBannerSource::jotCount() const { return model_ ? model_->jotCount() : 0; }

std::optional<std::string> CallNotesBannerSource::speechFallBack() const {
    return model_ ? model_->speechFallBack() : std::nullopt;
}

bool CallNotesBannerSource::offersMark() const { return model_ && CallNotesPanel::offersMark(model_->flow()); }

void CallNotesBannerSource::send(const MeetingNotesFlow::Event& event) {
    if (model_) model_->send(event);
}

void CallNotesBannerSource::openLiveWindow(bool takeKeyboard) {
    if (services_.openLiveWindow) services_.openLiveWindow(takeKeyboard);
}

void CallNotesBannerSource::jot(const std::string& line) {
    if (services_.jot) services_.jot(line);
}

bool CallNotesBannerSource::mark() { return services_.mark && services_.mark(); }

void CallNotesBannerSource::copyText(const std::string& text) {
    if (services_.copyText) services_.copyText(text);
}

void CallNotesBannerSource::skipCountdown() {
    if (model_) model_->skipCountdown();
}

void CallNotesBannerSource::showNotes() {
    if (services_.showNotes) services_.showNotes();
}

void CallNotesBannerSource::copyNotes() {
    if (services_.copyNotes) services_.copyNotes();
}

void CallNotesBannerSource::retryNotes() {
    if (model_) model_->pages().retryNotes();
}

void CallNotesBannerSource::stopWriting() {
    if (model_) model_->pages().stopWritingNotes();
}

// Every observable the banner reads, each with its own signal; the connections end with `context`.
void CallNotesBannerSource::observe(QObject* context, std::function<void()> changed) {
    if (!context || !changed) return;
    if (model_) {
        CallNotesController* model = model_.data();
        for (auto signal : {&CallNotesController::flowChanged, &CallNotesController::healthChanged,
                            &CallNotesController::startCheckChanged, &CallNotesController::callEventChanged,
                            &CallNotesController::jotCountChanged, &CallNotesController::readyNotesChanged,
                            &CallNotesController::readyOutcomeChanged, &CallNotesController::readyWaitingChanged})
            QObject::connect(model, signal, context, changed);
    }
    if (services_.localModel)
        QObject::connect(services_.localModel, &LocalModel::availabilityChanged, context, changed);
}

}  // namespace corvane
