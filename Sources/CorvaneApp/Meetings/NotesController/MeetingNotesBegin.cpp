#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/MeetingNotesModel.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

// Opens the call's folder and record (new, or the one still held when the same call came back),
// saves it at once, sets up speech and starts the sides. Every failure ends in a log line and,
// where the person must know, the flow's failed event; `done` comes once, at the end.
void MeetingNotesModel::begin(const OngoingCall& asked, bool continuing, Done done) {
    const OngoingCall call = current(asked);
    const Date at = now();
    if (continuing && folder_ && record_) {
        cancelSummary(*folder_);
        MeetingRecord continued = *record_;
        continued.endedAt.reset();
        continued.droppedAt.reset();
        setRecord(std::move(continued));
        setJotCount(int64_t(record_->jots.size()));
        log("notes: continuing " + folder_->filename().string());
    } else {
        // The calendar's event only when it was looked up for this very application.
        const std::optional<MeetingEvent> event =
            eventCall_ && eventCall_->appId == call.appId ? callEvent_ : std::nullopt;
        std::erase_if(pauses_, [at](const Pause& pause) { return pause.to && *pause.to <= at; });
        MeetingRecord made;
        made.appId = call.appId;
        made.appName = call.appName;
        made.site = call.site;
        made.startedAt = at;
        made.event = event;
        setJotCount(0);
        std::filesystem::path made_folder;
        try {
            made_folder = store_.makeFolder(made, "");
        } catch (const std::exception& error) {
            log(std::string("notes: folder FAILED: ") + error.what());
            send({Flow::Event::Failed{CallLive::Stopped::noFolder(), asked}});
            return done();
        }
        folder_ = made_folder;
        setRecord(std::move(made));
        log("notes: new " + made_folder.filename().string());
    }
    recordIsLive_ = true;
    live_->follow(record_, folder_);
    followPauseInRecord();
    saveNow();
    recentCalls_->refresh();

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
    if (record_) {
        MeetingRecord listed = *record_;
        listed.languages.clear();
        for (const auto& listener : speech->picked) listed.languages.push_back(listener.identifier);
        setRecord(std::move(listed));
    }
    const double offset = record_ ? std::max(0.0, now().secondsSince(record_->startedAt)) : 0;
    lastWords_.reset();
    wordsHeard_.clear();
    heldLines_.clear();
    sidesLoggedAt_ = now();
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

void MeetingNotesModel::setJotCount(int64_t count) {
    if (count == jotCount_) return;
    jotCount_ = count;
    emit jotCountChanged();
}

}  // namespace corvane
