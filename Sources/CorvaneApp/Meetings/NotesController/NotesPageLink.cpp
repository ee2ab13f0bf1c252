/*
 * Connects the controller to the Calls page, the recording importer and the live window.
 * callsPage() builds the page once and gives its library hooks that lead back here, and
 * liveActions() does the same for the live window. Changes to a call either go through the record
 * in memory, when its folder is the one being kept, or through the record loaded from the store. A
 * recording that was read in refreshes the views and, while the flow is idle, shows a short glance
 * that a timer takes away.
 */
#include <QPointer>
#include <algorithm>

#include "CallNotes/MeetingKnownWords.hpp"
#include "CallNotes/MeetingWordCheck.hpp"
#include "CallWatch/CallVoices.hpp"
#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptWindowController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Meetings/RecordingImporter/RecordingImporter.hpp"
#include "MeetingStore/RecordingImport.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

using Phase = MeetingNotesFlow::Phase;

// The Calls page's library works on the store's calls; what touches the call being taken, the
// take-notes button, recordings and the live window comes back here. Each hook holds the
// controller weakly and gives its fallback once the controller is gone.
CallsPage& CallNotesController::callsPage() {
    // Built on first use and then kept, so the hooks below are set once and later callers get the
    // same page.
    if (madeCallsPage_) return *madeCallsPage_;
    // A copy, so filling in the rules leaves the controller's own services as they were. Rules set
    // on the library itself win over the general ones.
    CallNotesLibrary::Services services = writing_.library;
    if (!services.rules) services.rules = writing_.rules;
    madeCallsPage_ =
        std::make_shared<CallsPage>(std::make_unique<CallNotesLibrary>(keeper_.store, std::move(services)));
    CallNotesLibrary& library = madeCallsPage_->library();
    QPointer<CallNotesController> self(this);
    CallNotesLibrary::Live live;
    live.call = keeper_.live.get();
    live.openWindow = [self](bool takeKeyboard) {
        if (self) self->openLiveWindow(takeKeyboard);
    };
    live.isPaused = [self] { return self && self->isPaused(); };
    library.setLive(std::move(live));
    // Without the controller the button reads as busy and a press does nothing.
    library.setTakeNotes(CallNotesLibrary::TakeNotes{
        [self] { return self ? self->flow_.handButton() : MeetingNotesFlow::HandButton::busy; },
        [self] {
            if (self) self->pressHandButton();
        }});
    library.setSaveNames([self](const std::filesystem::path& folder, const std::vector<MeetingVoiceName>& names) {
        if (self) self->saveNames(names, folder);
    });
    library.setCheckWord([self](const std::filesystem::path& folder, const CallNotesLibrary::WordAnswer& answer) {
        if (self) self->checkWord(answer, folder);
    });
    library.setNotesWriting(CallNotesLibrary::NotesWriting{
        [self](const std::filesystem::path& folder) { return self && self->summaries_.contains(folder); },
        [self](const std::filesystem::path& folder) {
            // stopWritingNotes() takes no folder, so this check keeps a stop asked for one call
            // from ending the writing of another when this one has no job.
            if (self && self->summaries_.contains(folder)) self->stopWritingNotes();
        }});
    library.setWriteAgain([self](const std::filesystem::path& folder, std::function<void()> done) {
        // `done` is called even when the controller is gone, so the page isn't left waiting.
        if (!self) return done();
        self->writeNotesAgain(folder, std::move(done));
    });
    CallNotesLibrary::Recordings recordings;
    recordings.reading = [self]() -> std::optional<RecordingReading> {
        return self && self->importer_ ? self->importer_->reading() : std::nullopt;
    };
    // A file is accepted only while the importer is free, and only after RecordingImport has found
    // it sound.
    recordings.takes = [self](const std::filesystem::path& file) {
        return self && self->importer_ && !self->importer_->isBusy() && RecordingImport::isSound(file);
    };
    recordings.add = [self] {
        if (self && self->importer_) self->importer_->choose();
    };
    recordings.drop = [self](const std::filesystem::path& file) {
        if (self && self->importer_) self->importer_->add(file);
    };
    recordings.stop = [self] {
        if (self && self->importer_) self->importer_->stop();
    };
    library.setRecordings(std::move(recordings));
    return *madeCallsPage_;
}

void CallNotesController::setImporter(RecordingImporter* importer) {
    // Null is allowed and takes the importer away; the hooks and methods that use importer_ then
    // do nothing or give an empty answer.
    importer_ = importer;
    if (!importer) return;
    QPointer<CallNotesController> self(this);
    importer->onSaved = [self](const std::filesystem::path& folder, const MeetingRecord& record,
                               const std::optional<MeetingNotes>& notes, const std::optional<std::string>& notWritten) {
        // Only whether a reason exists is passed on, as the glance shows that the notes were not
        // written and not why.
        if (self) self->recordingSaved(record, notes, folder, notWritten.has_value());
    };
    connect(importer, &RecordingImporter::readingChanged, this, [self] {
        if (!self) return;
        // The page is told only if it already exists. Going through callsPage() here would build
        // it just because a reading moved on.
        if (self->madeCallsPage_) self->madeCallsPage_->library().noteReadingChanged();
        emit self->readingChanged();
    });
}

bool CallNotesController::addsRecordings() const { return !importer_.isNull(); }

std::optional<RecordingReading> CallNotesController::reading() const {
    return importer_ ? importer_->reading() : std::nullopt;
}

// Lets through a single path component and nothing else: "Monday call" passes, while "a/b", ".."
// and an empty name give nothing. The slash matters because joining an absolute path to the
// store's root would replace the root, and ".." would lead out of it.
std::optional<std::string> CallNotesController::safeFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

// Joins without any check of its own; showCall() checks its name before coming here.
std::filesystem::path CallNotesController::folderNamed(const std::string& name) const {
    return keeper_.store.root / name;
}

void CallNotesController::showCall(const std::string& folderName) {
    const auto name = safeFolderName(folderName);
    if (!name) return;
    callsPage().show(std::optional<std::filesystem::path>(folderNamed(*name)));
    if (writing_.count) writing_.count(UsageEvent::used(UsageEvent::Feature::callNotesOpened));
    if (links.onNavigateAway) links.onNavigateAway();
}

void CallNotesController::showCallsPage() {
    callsPage().show(std::optional<std::filesystem::path>());
    if (links.onNavigateAway) links.onNavigateAway();
}

void CallNotesController::showNotes() {
    // Only the ready phase carries the folder to show, so in any other phase this does nothing.
    const auto* ready = flow_.phase().as<Phase::Ready>();
    if (!ready) return;
    callsPage().show(std::optional<std::filesystem::path>(folderNamed(ready->folder)));
    if (links.onNavigateAway) links.onNavigateAway();
}

void CallNotesController::addRecording() {
    if (!importer_) return;
    // A reading that already has its folder is shown instead of asking for another file. One
    // without a folder yet falls through to the chooser.
    if (const auto reading = importer_->reading(); reading && reading->folder) {
        callsPage().show(std::optional<std::filesystem::path>(*reading->folder));
        return;
    }
    importer_->choose();
}

void CallNotesController::stopReading() {
    if (importer_) importer_->stop();
}

void CallNotesController::jot(const std::string& text) {
    if (!flow_.phase().is<Phase::Recording>() || !keeper_.record) return;
    MeetingRecord changed = *keeper_.record;
    const size_t before = changed.jots.size();
    // The time is seconds into the record, held at zero or above in case the clock was set back
    // after the start.
    changed.jot(text, std::max(0.0, now().secondsSince(changed.startedAt)));
    // The record decides whether to take the text. If the number of jots stays the same, nothing
    // is stored, counted or saved.
    if (changed.jots.size() == before) return;
    setRecord(std::move(changed));
    // Counted from the kept record because `changed` has been moved from.
    setJotCount(int64_t(keeper_.record->jots.size()));
    log("jot: " + std::to_string(jotCount_));
    saveSoon();
}

bool CallNotesController::mark() {
    // False tells the caller that no mark was placed: either the flow doesn't offer one now or
    // there is no record to hold it.
    if (!CallNotesPanel::offersMark(flow_) || !keeper_.record) return false;
    MeetingRecord changed = *keeper_.record;
    changed.mark(std::max(0.0, now().secondsSince(changed.startedAt)));
    setRecord(std::move(changed));
    log("mark: " + std::to_string(keeper_.record->marks.size()));
    saveSoon();
    return true;
}

void CallNotesController::copyNotes() {
    const auto* ready = flow_.phase().as<Phase::Ready>();
    if (!ready) return;
    // Copies the page as it stands in the store, so the text matches the saved notes; with no page
    // there is nothing to copy.
    const auto page = keeper_.store.notesPage(folderNamed(ready->folder));
    if (!page) return;
    if (writing_.copy) writing_.copy(*page);
    log("copy: notes");
}

void CallNotesController::retryNotes() {
    const auto* ready = flow_.phase().as<Phase::Ready>();
    // Only notes that failed to be written can be tried again from the ready phase; any other
    // outcome is left alone.
    if (!ready || readyOutcome_ != CallNotesPanel::Ready::notWritten) return;
    const std::filesystem::path folder = folderNamed(ready->folder);
    // Loaded from the folder and not taken from keeper_.record, which may belong to another call
    // by now.
    const auto record = keeper_.store.loadRecord(folder);
    if (!record) return;
    log("summary: trying again");
    setReadyWaiting(l10n::tr("Writing the notes again\u2026"));
    writeNotes(*record, folder, true);
}

void CallNotesController::stopWritingNotes() {
    // The phase alone doesn't decide: a job in summaries_ is enough to let the stop through in any
    // other phase.
    if (!flow_.phase().is<Phase::Writing>() && summaries_.empty()) return;
    log("summary: stop pressed");
    if (writing_.stopNotes) writing_.stopNotes();
}

void CallNotesController::writeNotesAgain(const std::filesystem::path& folder, std::function<void()> done) {
    const auto record = keeper_.store.loadRecord(folder);
    if (!record) {
        // With no record to write from, `done` is called here; otherwise writeNotes() is given it.
        if (done) done();
        return;
    }
    log("summary: trying again from the Calls page");
    writeNotes(*record, folder, false, std::move(done));
}

void CallNotesController::saveNames(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder) {
    // The kept call is changed in memory, where unsaved lines may still be waiting; any other call
    // is loaded from its folder.
    const bool isLive = keeper_.folder && *keeper_.folder == folder;
    std::optional<MeetingRecord> record = isLive ? keeper_.record : keeper_.store.loadRecord(folder);
    if (!record) return;
    // The call just ended has its title from the notes writer in the file alone: without it the
    // live window, which follows this record, would fall back to the app's name.
    if (isLive && !record->topic)
        if (const auto stored = keeper_.store.loadRecord(folder)) record->topic = stored->topic;
    record->replaceNames(names);
    // Set before the store is written, so if the save fails the names still stand in memory and
    // the next save of the record can carry them.
    if (isLive) setRecord(record);
    try {
        // Stands in when no rules were given, and is declared first so that it outlives the call
        // that uses it.
        const StoredNotesRules ownRules;
        keeper_.store.saveNames(*record, folder, writing_.timeZone, writing_.rules ? *writing_.rules : ownRules);
        log("names: " + std::to_string(names.size()) + " of " + std::to_string(record->voices().size()) +
            " voice(s) named");
    } catch (const std::exception& error) {
        log(std::string("names: save FAILED: ") + error.what());
    }
    // Runs after a failed save as well, since the record in memory may have changed.
    refreshViews();
}

void CallNotesController::checkWord(const CallNotesLibrary::WordAnswer& answer, const std::filesystem::path& folder) {
    const bool isLive = keeper_.folder && *keeper_.folder == folder;
    // For the kept call the store is handed the record in memory; for any other it gets none and
    // has only the folder to go by.
    const std::optional<MeetingRecord> record = isLive ? keeper_.record : std::nullopt;
    try {
        const StoredNotesRules ownRules;
        const auto updated =
            keeper_.store.checkWord(answer.best, answer.heard, answer.use, answer.listed, folder, record,
                                    writing_.timeZone, writing_.rules ? *writing_.rules : ownRules);
        // Only a record the store gives back replaces the one in memory, so without one the kept
        // call stays as it was.
        if (isLive && updated) setRecord(updated);
        // "typed" comes before "used": an answer with both `listed` and `use` set is logged as
        // typed.
        log(std::string("words: ") + (answer.listed ? "typed" : answer.use ? "used" : "left") + " one word to check");
    } catch (const std::exception& error) {
        log(std::string("words: save FAILED: ") + error.what());
    }
    // Outside the try block, so a used word still joins the known words when saving the call
    // failed.
    if (answer.use && services_.defaults && MeetingWordCheck::belongsInKnownWords(answer.best)) {
        const auto typed = NotesPageWriting::typedWords(*services_.defaults);
        const auto added = MeetingKnownWords::adding(answer.best, typed);
        // Written only when the list really changed; a word already in it leaves the setting
        // untouched.
        if (added != typed) services_.defaults->set(MeetingKnownWords::defaultsKey, nlohmann::json(added));
    }
    refreshViews();
}

// Builds the live window's set of actions. Each holds the controller weakly, so a window that
// outlives it finds its buttons doing nothing.
LiveTranscriptActions CallNotesController::liveActions() {
    QPointer<CallNotesController> self(this);
    LiveTranscriptActions actions;
    actions.isPaused = [self] { return self && self->isPaused(); };
    actions.pause = [self] {
        if (self) self->send({MeetingNotesFlow::Event::Pause{self->now()}});
    };
    actions.resume = [self] {
        if (self) self->send({MeetingNotesFlow::Event::Resume{self->now()}});
    };
    actions.stop = [self] {
        if (self) self->send({MeetingNotesFlow::Event::Stop{}});
    };
    actions.stopWriting = [self] {
        if (self) self->stopWritingNotes();
    };
    actions.open = [self](CallNotesLibrary::Tab tab) {
        if (!self) return;
        // Without a folder there is no page to show, yet the window still closes.
        if (const auto& folder = self->keeper_.live->folder()) self->callsPage().show(*folder, tab);
        if (self->liveWindow_) self->liveWindow_->close();
    };
    actions.close = [self] {
        if (self && self->liveWindow_) self->liveWindow_->close();
    };
    // Three cases: when the voices aren't being told apart, any voice can be named. When they are,
    // but there is no listener or no record, any but voice 0 can be: 2 gives true, 0 gives false.
    // Otherwise CallVoices decides from the record.
    actions.canName = [self](int64_t voice) {
        if (!self || !self->splittingVoices_) return true;
        const bool listens = self->links.hasVoicesListener && self->links.hasVoicesListener();
        if (!listens || !self->keeper_.record) return voice != 0;
        return CallVoices::canName(voice, *self->keeper_.record);
    };
    actions.name = [self](const std::vector<MeetingVoiceName>& names) {
        if (self) self->nameLiveCall(names);
    };
    return actions;
}

void CallNotesController::openLiveWindow(bool takeKeyboard) {
    // Made on the first opening and reused afterwards. The factory hands over sole ownership,
    // which release() passes to the shared pointer.
    if (!liveWindow_ && writing_.window)
        liveWindow_ =
            std::shared_ptr<LiveTranscriptWindowController>(writing_.window(*keeper_.live, liveActions()).release());
    if (liveWindow_) liveWindow_->show(takeKeyboard);
    log("live transcript: opened");
    if (links.onNavigateAway) links.onNavigateAway();
}

void CallNotesController::nameLiveCall(const std::vector<MeetingVoiceName>& names) {
    const auto folder = keeper_.live->folder();
    if (!folder) return;
    // The names are saved first because saveNames() puts them into keeper_.record, which
    // isNamedAsOne() reads below. Swapped round, that test would judge the old names.
    saveNames(names, *folder);
    keeper_.live->rename(names, *folder);
    // The live view may follow another folder than the one being kept, so onNamedAsOne is called
    // only when both are the same call.
    if (keeper_.folder && *keeper_.folder == *folder && keeper_.record && CallVoices::isNamedAsOne(*keeper_.record) &&
        links.onNamedAsOne)
        links.onNamedAsOne();
}

// A recording read into a call glances in the island for eight seconds, unless a call is busy.
void CallNotesController::recordingSaved(const MeetingRecord& record, const std::optional<MeetingNotes>& notes,
                                         const std::filesystem::path& folder, bool notWritten) {
    // The new call shows in the Calls page and the recent calls whatever the island shows.
    refreshViews();
    // The glance is for an idle island only: notes switched off or a call in any phase leaves
    // face_ untouched.
    if (!switchedOn() || !flow_.phase().is<Phase::Idle>()) return;
    // The writer is taken from the saved record and not from the one passed in; if nothing can be
    // loaded, ready() gets no writer.
    const auto stored = keeper_.store.loadRecord(folder);
    const std::optional<MeetingNotesWriter> writer = stored ? stored->notesWriter : std::nullopt;
    const auto ready = CallNotesPanel::ready(record, notes, writer);
    // Later is what remains when no case below fits. A failed writing comes first, whatever
    // ready() says, and the ready case carries the number of to-dos: three give 3, absent notes
    // give 0.
    CallNotesGlance shown{CallNotesGlance::Later{}};
    if (notWritten)
        shown = CallNotesGlance{CallNotesGlance::NotWritten{}};
    else if (ready == CallNotesPanel::Ready::notes)
        shown = CallNotesGlance{CallNotesGlance::Ready{notes ? int64_t(notes->todos.size()) : 0}};
    else if (ready == CallNotesPanel::Ready::tooLittleSaid)
        shown = CallNotesGlance{CallNotesGlance::TooLittleSaid{}};
    // One moment serves as both the start of the glance and its mark, by which the timer below
    // knows its own glance.
    const Date stamp = now();
    if (face_.glance != shown) {
        face_.glance = shown;
        emit glanceChanged();
    }
    if (face_.glanceAt != stamp) {
        face_.glanceAt = stamp;
        emit glanceAtChanged();
    }
    if (links.onChange) links.onChange();
    // Without a clock no timer is set, so nothing here takes the glance away.
    if (!services_.clock) return;
    QPointer<CallNotesController> self(this);
    face_.glanceEnds = services_.clock->after(glanceFor, [self, stamp] {
        // A newer glance has another stamp, so an older timer leaves it alone. With recordings
        // saved at 0 and 5 seconds, a timer due at 8 would find the second stamp and return, and
        // the second glance ends at 13. Once the flow has left idle, this timer changes nothing.
        if (!self || self->face_.glanceAt != stamp || !self->flow_.phase().is<Phase::Idle>()) return;
        if (self->face_.glance) {
            self->face_.glance.reset();
            emit self->glanceChanged();
        }
        self->face_.glanceAt.reset();
        emit self->glanceAtChanged();
        if (self->links.onChange) self->links.onChange();
    });
}

}  // namespace corvane
