#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

// Opens the call's folder and record (new, or the one still held when the same call came back),
// saves it at once, sets up speech and starts the sides. Every failure ends in a log line and,
// where the person must know, the flow's failed event; `done` comes once, at the end.
void CallNotesController::begin(const OngoingCall& asked, bool continuing, Done done) {
    const OngoingCall call = current(asked);
    const Date at = now();
    if (!pagesBeforeCall_) pagesBeforeCall_ = std::make_shared<const ResidentPages>(ResidentPages::now());
    if (continuing && keeper_.folder && keeper_.record) {
        heldForResume_.reset();
        resumeWait_.reset();
        cancelSummary(*keeper_.folder);
        MeetingRecord continued = *keeper_.record;
        continued.endedAt.reset();
        continued.droppedAt.reset();
        setRecord(std::move(continued));
        setJotCount(int64_t(keeper_.record->jots.size()));
        log("notes: continuing " + keeper_.folder->filename().string());
    } else {
        // Notes of another call: the folder kept for the call left going is finished now.
        if (heldForResume_) finishHeldForResume();
        // The calendar's event only when it was looked up for this very application.
        const std::optional<MeetingEvent> event =
            eventCall_ && eventCall_->appId == call.appId ? callEvent_ : std::nullopt;
        std::erase_if(keeper_.pauses, [at](const Pause& pause) { return pause.to && *pause.to <= at; });
        MeetingRecord made;
        made.appId = call.appId;
        made.appName = call.appName;
        made.site = call.site;
        made.startedAt = at;
        made.event = event;
        setJotCount(0);
        std::filesystem::path made_folder;
        try {
            made_folder = keeper_.store.makeFolder(made, "");
        } catch (const std::exception& error) {
            log(std::string("notes: folder FAILED: ") + error.what());
            send({Flow::Event::Failed{CallLive::Stopped::noFolder(), asked}});
            return done();
        }
        keeper_.folder = made_folder;
        setRecord(std::move(made));
        log("notes: new " + made_folder.filename().string());
    }
    keeper_.recordIsLive = true;
    keeper_.live->follow(keeper_.record, keeper_.folder);
    followPauseInRecord();
    saveNow();
    keeper_.recentCalls->refresh();

    const std::optional<CallSpeech> speech =
        services_.speech && services_.defaults
            ? speechSetup(*services_.defaults, *services_.speech, [this](const std::string& line) { log(line); })
            : std::nullopt;
    if (!speech) {
        send({Flow::Event::Failed{CallLive::Stopped::noSpeechModel(), asked}});
        return done();
    }
    // The person stopped, or the call ended, while notes were being set up.
    if (!flow_.phase().is<Phase::Recording>()) return done();
    if (keeper_.record) {
        MeetingRecord listed = *keeper_.record;
        listed.languages.clear();
        for (const auto& listener : speech->picked) listed.languages.push_back(listener.identifier);
        setRecord(std::move(listed));
    }
    const double offset = keeper_.record ? std::max(0.0, now().secondsSince(keeper_.record->startedAt)) : 0;
    keeper_.lastWords.reset();
    keeper_.wordsHeard.clear();
    keeper_.heldLines.clear();
    if (call.isInPerson()) {
        if (services_.sides.room) {
            services_.sides.room(*speech, offset);
            log("notes: in person, from the computer's microphone");
        }
        return done();
    }
    if (!services_.sides.call) return done();
    services_.sides.call(call, *speech, offset, std::move(done));
}

void CallNotesController::setJotCount(int64_t count) {
    if (count == jotCount_) return;
    jotCount_ = count;
    emit jotCountChanged();
}

}  // namespace corvane
