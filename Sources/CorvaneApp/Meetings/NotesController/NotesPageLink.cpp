#include <QPointer>
#include <algorithm>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptWindowController.hpp"
#include "CorvaneApp/Meetings/NotesController/MeetingNotesModel.hpp"
#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Meetings/RecordingImporter/RecordingImporter.hpp"
#include "Meetings/CallVoices.hpp"
#include "Meetings/MeetingKnownWords.hpp"
#include "Meetings/MeetingWordCheck.hpp"
#include "Meetings/RecordingImport.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

using Phase = MeetingNotesFlow::Phase;

// The Calls page's library works on the store's calls; what touches the call being taken, the
// take-notes button, recordings and the live window comes back here. Each hook holds the
// controller weakly and gives its fallback once the controller is gone.
CallsPage& MeetingNotesModel::callsPage() {
    if (madeCallsPage_) return *madeCallsPage_;
    CallNotesLibrary::Services services = writing_.library;
    if (!services.rules) services.rules = writing_.rules;
    madeCallsPage_ = std::make_shared<CallsPage>(std::make_unique<CallNotesLibrary>(store_, std::move(services)));
    CallNotesLibrary& library = madeCallsPage_->library();
    QPointer<MeetingNotesModel> self(this);
    CallNotesLibrary::Live live;
    live.call = live_.get();
    live.openWindow = [self](bool takeKeyboard) {
        if (self) self->openLiveWindow(takeKeyboard);
    };
    live.isPaused = [self] { return self && self->isPaused(); };
    library.setLive(std::move(live));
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
    CallNotesLibrary::Recordings recordings;
    recordings.reading = [self]() -> std::optional<RecordingReading> {
        return self && self->importer_ ? self->importer_->reading() : std::nullopt;
    };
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

void MeetingNotesModel::setImporter(RecordingImporter* importer) {
    importer_ = importer;
    if (!importer) return;
    QPointer<MeetingNotesModel> self(this);
    importer->onSaved = [self](const std::filesystem::path& folder, const MeetingRecord& record,
                               const std::optional<MeetingNotes>& notes) {
        if (self) self->recordingSaved(record, notes, folder);
    };
    connect(importer, &RecordingImporter::readingChanged, this, [self] {
        if (!self) return;
        if (self->madeCallsPage_) self->madeCallsPage_->library().noteReadingChanged();
        emit self->changed();
    });
}

bool MeetingNotesModel::addsRecordings() const { return !importer_.isNull(); }

std::optional<RecordingReading> MeetingNotesModel::reading() const {
    return importer_ ? importer_->reading() : std::nullopt;
}

std::optional<std::string> MeetingNotesModel::safeFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

std::filesystem::path MeetingNotesModel::folderNamed(const std::string& name) const { return store_.root / name; }

void MeetingNotesModel::showCall(const std::string& folderName) {
    const auto name = safeFolderName(folderName);
    if (!name) return;
    callsPage().show(std::optional<std::filesystem::path>(folderNamed(*name)));
    if (writing_.count) writing_.count(UsageEvent::used(UsageEvent::Feature::callNotesOpened));
    if (onNavigateAway) onNavigateAway();
}

void MeetingNotesModel::showCallsPage() {
    callsPage().show(std::optional<std::filesystem::path>());
    if (onNavigateAway) onNavigateAway();
}

void MeetingNotesModel::showNotes() {
    const auto* ready = flow_.phase().as<Phase::Ready>();
    if (!ready) return;
    callsPage().show(std::optional<std::filesystem::path>(folderNamed(ready->folder)));
    if (onNavigateAway) onNavigateAway();
}

void MeetingNotesModel::addRecording() {
    if (!importer_) return;
    if (const auto reading = importer_->reading(); reading && reading->folder) {
        callsPage().show(std::optional<std::filesystem::path>(*reading->folder));
        return;
    }
    importer_->choose();
}

void MeetingNotesModel::stopReading() {
    if (importer_) importer_->stop();
}

void MeetingNotesModel::jot(const std::string& text) {
    if (!flow_.phase().is<Phase::Recording>() || !record_) return;
    MeetingRecord changed = *record_;
    const size_t before = changed.jots.size();
    changed.jot(text, std::max(0.0, now().secondsSince(changed.startedAt)));
    if (changed.jots.size() == before) return;
    setRecord(std::move(changed));
    setJotCount(int64_t(record_->jots.size()));
    log("jot: " + std::to_string(jotCount_));
    saveSoon();
}

bool MeetingNotesModel::mark() {
    if (!CallNotesPanel::offersMark(flow_) || !record_) return false;
    MeetingRecord changed = *record_;
    changed.mark(std::max(0.0, now().secondsSince(changed.startedAt)));
    setRecord(std::move(changed));
    log("mark: " + std::to_string(record_->marks.size()));
    saveSoon();
    return true;
}

void MeetingNotesModel::copyNotes() {
    const auto* ready = flow_.phase().as<Phase::Ready>();
    if (!ready) return;
    const auto page = store_.notesPage(folderNamed(ready->folder));
    if (!page) return;
    if (writing_.copy) writing_.copy(*page);
    log("copy: notes");
}

void MeetingNotesModel::saveNames(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder) {
    const bool isLive = folder_ && *folder_ == folder;
    std::optional<MeetingRecord> record = isLive ? record_ : store_.loadRecord(folder);
    if (!record) return;
    // The call just ended has its title from the notes writer in the file alone: without it the
    // live window, which follows this record, would fall back to the app's name.
    if (isLive && !record->topic)
        if (const auto stored = store_.loadRecord(folder)) record->topic = stored->topic;
    record->replaceNames(names);
    if (isLive) setRecord(record);
    try {
        const StoredNotesRules ownRules;
        store_.saveNames(*record, folder, writing_.timeZone, writing_.rules ? *writing_.rules : ownRules);
        log("names: " + std::to_string(names.size()) + " of " + std::to_string(record->voices().size()) +
            " voice(s) named");
    } catch (const std::exception& error) {
        log(std::string("names: save FAILED: ") + error.what());
    }
    refreshViews();
}

void MeetingNotesModel::checkWord(const CallNotesLibrary::WordAnswer& answer, const std::filesystem::path& folder) {
    const bool isLive = folder_ && *folder_ == folder;
    const std::optional<MeetingRecord> record = isLive ? record_ : std::nullopt;
    try {
        const StoredNotesRules ownRules;
        const auto updated = store_.checkWord(answer.best, answer.heard, answer.use, answer.listed, folder, record,
                                              writing_.timeZone, writing_.rules ? *writing_.rules : ownRules);
        if (isLive && updated) setRecord(updated);
        log(std::string("words: ") + (answer.listed ? "typed" : answer.use ? "used" : "left") + " one word to check");
    } catch (const std::exception& error) {
        log(std::string("words: save FAILED: ") + error.what());
    }
    if (answer.use && services_.defaults && MeetingWordCheck::belongsInKnownWords(answer.best)) {
        const auto typed = NotesPageWriting::typedWords(*services_.defaults);
        const auto added = MeetingKnownWords::adding(answer.best, typed);
        if (added != typed) services_.defaults->set(MeetingKnownWords::defaultsKey, nlohmann::json(added));
    }
    refreshViews();
}

LiveTranscriptActions MeetingNotesModel::liveActions() {
    QPointer<MeetingNotesModel> self(this);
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
    actions.open = [self](CallNotesLibrary::Tab tab) {
        if (!self) return;
        if (const auto& folder = self->live_->folder()) self->callsPage().show(*folder, tab);
        if (self->liveWindow_) self->liveWindow_->close();
    };
    actions.close = [self] {
        if (self && self->liveWindow_) self->liveWindow_->close();
    };
    actions.canName = [self](int64_t voice) {
        if (!self || !self->splittingVoices_) return true;
        const bool listens = self->hasVoicesListener && self->hasVoicesListener();
        if (!listens || !self->record_) return voice != 0;
        return CallVoices::canName(voice, *self->record_);
    };
    actions.name = [self](const std::vector<MeetingVoiceName>& names) {
        if (self) self->nameLiveCall(names);
    };
    return actions;
}

void MeetingNotesModel::openLiveWindow(bool takeKeyboard) {
    if (!liveWindow_ && writing_.window)
        liveWindow_ = std::shared_ptr<LiveTranscriptWindowController>(writing_.window(*live_, liveActions()).release());
    if (liveWindow_) liveWindow_->show(takeKeyboard);
    log("live transcript: opened");
    if (onNavigateAway) onNavigateAway();
}

void MeetingNotesModel::nameLiveCall(const std::vector<MeetingVoiceName>& names) {
    const auto folder = live_->folder();
    if (!folder) return;
    saveNames(names, *folder);
    live_->rename(names, *folder);
    if (folder_ && *folder_ == *folder && record_ && CallVoices::isNamedAsOne(*record_) && onNamedAsOne) onNamedAsOne();
}

// A recording read into a call glances in the island for eight seconds, unless a call is busy.
void MeetingNotesModel::recordingSaved(const MeetingRecord& record, const std::optional<MeetingNotes>& notes,
                                       const std::filesystem::path& folder) {
    // The new call shows in the Calls page and the recent calls whatever the island shows.
    refreshViews();
    if (!switchedOn() || !flow_.phase().is<Phase::Idle>()) return;
    const auto stored = store_.loadRecord(folder);
    const std::optional<MeetingNotesWriter> writer = stored ? stored->notesWriter : std::nullopt;
    const auto ready = CallNotesPanel::ready(record, notes, writer);
    CallNotesGlance shown{CallNotesGlance::Later{}};
    if (ready == CallNotesPanel::Ready::notes)
        shown = CallNotesGlance{CallNotesGlance::Ready{notes ? int64_t(notes->todos.size()) : 0}};
    else if (ready == CallNotesPanel::Ready::tooLittleSaid)
        shown = CallNotesGlance{CallNotesGlance::TooLittleSaid{}};
    const Date stamp = now();
    if (glance_ != shown) {
        glance_ = shown;
        emit glanceChanged();
    }
    if (glanceAt_ != stamp) {
        glanceAt_ = stamp;
        emit glanceAtChanged();
    }
    if (onChange) onChange();
    if (!services_.clock) return;
    QPointer<MeetingNotesModel> self(this);
    glanceEnds_ = services_.clock->after(glanceFor, [self, stamp] {
        if (!self || self->glanceAt_ != stamp || !self->flow_.phase().is<Phase::Idle>()) return;
        if (self->glance_) {
            self->glance_.reset();
            emit self->glanceChanged();
        }
        self->glanceAt_.reset();
        emit self->glanceAtChanged();
        if (self->onChange) self->onChange();
    });
}

}  // namespace corvane
