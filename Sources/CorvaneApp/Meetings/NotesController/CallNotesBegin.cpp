#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"
#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"

namespace corvane {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

// Opens the call's folder and record (new, or the one still held when the same call came back),
// saves it at once, sets up speech and starts the sides. Every failure ends in a log line and,
// where the person must know, the flow's failed event; `done` comes once, at the end.
void CallNotesController::begin(const OngoingCall& asked, bool continuing, Done done) {
    const OngoingCall call = current(asked);
    const Date at = now();
    // A chosen model that could not hear the last call, or that the choice refused, is said from the start.
    if (services_.speech)
        if (const auto heard = CallListening::heardBy(*services_.speech); heard && heard->fallBack)
            speechFellBack(heard->fallBack->reason);
    ending_.notePagesBeforeCall();
    if (continuing && keeper_.folder() && keeper_.record()) {
        heldForResume_.reset();
        resumeWait_.reset();
        ending_.cancelSummary(*keeper_.folder());
        keeper_.reopen();
        setJotCount(int64_t(keeper_.record()->jots.size()));
        log(eventLine(CallNotesEvent::continuing, keeper_.folder()->filename().string()));
    } else {
        // Notes of another call: the folder kept for the call left going is finished now.
        if (heldForResume_) finishHeldForResume();
        // The calendar's event only when it was looked up for this very application.
        const std::optional<MeetingEvent> event = driver_.eventOf(call.appId);
        keeper_.forgetPausesOverBy(at);
        MeetingRecord made;
        made.appId = call.appId;
        made.appName = call.appName;
        made.site = call.site;
        made.startedAt = at;
        made.event = event;
        setJotCount(0);
        std::filesystem::path madeFolder;
        try {
            madeFolder = keeper_.store().makeFolder(made, "");
        } catch (const std::exception& error) {
            log(eventLine(CallNotesEvent::folderFailed, error.what()));
            send({Flow::Event::Failed{CallLive::Stopped::noFolder(), asked}});
            return done();
        }
        keeper_.keep(madeFolder, std::move(made));
        log(eventLine(CallNotesEvent::newFolder, madeFolder.filename().string()));
    }
    keeper_.goLive();
    followPauseInRecord();
    saveNow();
    keeper_.recentCalls().refresh();

    const std::optional<CallSpeech> speech =
        services_.speech && services_.defaults
            ? speechSetup(*services_.defaults, *services_.speech, [this](const std::string& line) { log(line); })
            : std::nullopt;
    if (!speech) {
        send({Flow::Event::Failed{CallLive::Stopped::noSpeechModel(), asked}});
        return done();
    }
    // The person stopped, or the call ended, while notes were being set up.
    if (!flow().phase().is<Phase::Recording>()) return done();
    std::vector<std::string> languages;
    for (const auto& listener : speech->picked) languages.push_back(listener.identifier);
    keeper_.listLanguages(std::move(languages));
    const double offset = keeper_.record() ? std::max(0.0, now().secondsSince(keeper_.record()->startedAt)) : 0;
    keeper_.startHearing();
    if (call.isInPerson()) {
        if (services_.sides.room) {
            services_.sides.room(*speech, offset);
            log(eventLine(CallNotesEvent::inTheRoom));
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
