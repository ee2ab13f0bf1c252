/*
 * Opens the Calls page and the live window and carries what is pressed in them back to the notes
 * controller. Both are made on first use and wired with hooks that hold the controller weakly, so
 * they act on its state at the time of the press. Writing notes again first reads the stored
 * record aside and goes on in a callback, which must check that the controller and the record are
 * there. Names and checked words are saved at once instead, on the keeper's record when the folder
 * is the call it keeps and on the stored one otherwise, and the views are refreshed afterwards.
 */
#include "CorvaneApp/Meetings/NotesController/CallNotesPageLinks.hpp"

#include <QPointer>
#include <algorithm>

#include "CallNotes/MeetingKnownWords.hpp"
#include "CallNotes/MeetingWordCheck.hpp"
#include "CallWatch/CallVoices.hpp"
#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptWindowController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"
#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Meetings/RecordingImporter/RecordingImporter.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "MeetingStore/RecordingImport.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

using Phase = MeetingNotesFlow::Phase;

namespace {

// Joining paths does no checking, and an absolute name would replace the root altogether. That is
// why showCall() puts its name through safeFolderName() first.
std::filesystem::path folderIn(const MeetingStore& store, const std::string& name) { return store.root / name; }

}  // namespace

CallNotesPageLinks::CallNotesPageLinks(CallNotesController& notes) : notes_(notes) {}

// The live window and the Calls page go with the controller.
CallNotesPageLinks::~CallNotesPageLinks() = default;

// Never makes the page: one not yet opened, or not showing, is not reloaded here.
void CallNotesPageLinks::refresh() {
    if (madeCallsPage_ && madeCallsPage_->showing()) madeCallsPage_->library().reload();
}

// Sets the importer alone; unlike setImporter(), it connects no signal and sets no `onSaved`.
void CallNotesPageLinks::readThrough(RecordingImporter* importer) { importer_ = importer; }

// The Calls page's library works on the store's calls; what touches the call being taken, the
// take-notes button, recordings and the live window comes back here. Each hook holds the
// controller weakly and gives its fallback once the controller is gone.
CallsPage& CallNotesPageLinks::callsPage() {
    if (madeCallsPage_) return *madeCallsPage_;
    CallNotesLibrary::Services services = notes_.writing().library;
    // Rules given for the library itself win; the notes writing's rules fill in when it has none.
    if (!services.rules) services.rules = notes_.writing().rules;
    madeCallsPage_ =
        std::make_shared<CallsPage>(std::make_unique<CallNotesLibrary>(notes_.keeper_.store(), std::move(services)));
    CallNotesLibrary& library = madeCallsPage_->library();
    QPointer<CallNotesController> self(&notes_);
    CallNotesLibrary::Live live;
    // A plain pointer into the keeper, so the keeper has to stay in place for as long as the
    // library uses it.
    live.call = &notes_.keeper_.live();
    live.openWindow = [self](bool takeKeyboard) {
        if (self) self->pages_.openLiveWindow(takeKeyboard);
    };
    live.isPaused = [self] { return self && self->isPaused(); };
    library.setLive(std::move(live));
    library.setTakeNotes(CallNotesLibrary::TakeNotes{
        [self] { return self ? self->flow().handButton() : MeetingNotesFlow::HandButton::busy; },
        [self] {
            if (self) self->pressHandButton();
        }});
    library.setSaveNames([self](const std::filesystem::path& folder, const std::vector<MeetingVoiceName>& names) {
        if (self) self->pages_.saveNames(names, folder);
    });
    library.setCheckWord([self](const std::filesystem::path& folder, const CallNotesLibrary::WordAnswer& answer) {
        if (self) self->pages_.checkWord(answer, folder);
    });
    library.setNotesWriting(CallNotesLibrary::NotesWriting{
        [self](const std::filesystem::path& folder) { return self && self->ending_.hasSummary(folder); },
        [self](const std::filesystem::path& folder) {
            // stopWritingNotes() takes no folder and stops whatever is being written, so the
            // folder is checked here: a stop pressed on one call must not end the notes of
            // another.
            if (self && self->ending_.hasSummary(folder)) self->pages_.stopWritingNotes();
        }});
    library.setWriteAgain([self](const std::filesystem::path& folder, std::function<void()> done) {
        // `done` is called even with the controller gone, so that the caller is not left waiting.
        if (!self) return done();
        self->pages_.writeNotesAgain(folder, std::move(done));
    });
    // These hooks look up `importer_` at each call instead of capturing it, so an importer set or
    // replaced after the page was made is used without wiring the page again.
    CallNotesLibrary::Recordings recordings;
    recordings.reading = [self]() -> std::optional<RecordingReading> {
        return self && self->pages_.importer_ ? self->pages_.importer_->reading() : std::nullopt;
    };
    recordings.takes = [self](const std::filesystem::path& file) {
        // A file is taken only while an importer is there and not busy, and when the file passes
        // isSound(); a second recording is refused during a reading.
        return self && self->pages_.importer_ && !self->pages_.importer_->isBusy() && RecordingImport::isSound(file);
    };
    recordings.add = [self] {
        if (self && self->pages_.importer_) self->pages_.importer_->choose();
    };
    recordings.drop = [self](const std::filesystem::path& file) {
        if (self && self->pages_.importer_) self->pages_.importer_->add(file);
    };
    recordings.stop = [self] {
        if (self && self->pages_.importer_) self->pages_.importer_->stop();
    };
    library.setRecordings(std::move(recordings));
    return *madeCallsPage_;
}

// Null is allowed and takes the importer away: addsRecordings() then gives false and reading()
// gives none.
void CallNotesPageLinks::setImporter(RecordingImporter* importer) {
    importer_ = importer;
    if (!importer) return;
    QPointer<CallNotesController> self(&notes_);
    // Of `notWritten` only its presence is passed on; the text in it is not used for the glance.
    importer->onSaved = [self](const std::filesystem::path& folder, const MeetingRecord& record,
                               const std::optional<MeetingNotes>& notes, const std::optional<std::string>& notWritten) {
        if (self) self->pages_.recordingSaved(record, notes, folder, notWritten.has_value());
    };
    // With the controller as the context object, Qt drops the connection when the controller is
    // destroyed. The library hears of the change before the controller's own signal goes out, and
    // a page not yet made is not made for it.
    QObject::connect(importer, &RecordingImporter::readingChanged, &notes_, [self] {
        if (!self) return;
        if (self->pages_.madeCallsPage_) self->pages_.madeCallsPage_->library().noteReadingChanged();
        emit self->readingChanged();
    });
}

bool CallNotesPageLinks::addsRecordings() const { return !importer_.isNull(); }

std::optional<RecordingReading> CallNotesPageLinks::reading() const {
    return importer_ ? importer_->reading() : std::nullopt;
}

// Accepts a name that stands for one entry directly under the store's root. An empty name or "."
// would mean the root itself, ".." its parent, a slash could lead anywhere, and a NUL would cut
// the path short in system calls. The dots are compared with the whole name, so "..x" passes while
// "../x" is refused for its slash.
std::optional<std::string> CallNotesPageLinks::safeFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

// A refused name does nothing at all: no page, no count, no navigation. The use is counted here
// but not in showNotes() or showCallsPage().
void CallNotesPageLinks::showCall(const std::string& folderName) {
    const auto name = safeFolderName(folderName);
    if (!name) return;
    callsPage().show(std::optional<std::filesystem::path>(folderIn(notes_.keeper_.store(), *name)));
    if (notes_.writing().count) notes_.writing().count(UsageEvent::used(UsageEvent::Feature::callNotesOpened));
    if (notes_.links.onNavigateAway) notes_.links.onNavigateAway();
}

void CallNotesPageLinks::showCallsPage() {
    callsPage().show(std::optional<std::filesystem::path>());
    if (notes_.links.onNavigateAway) notes_.links.onNavigateAway();
}

// Works only in the Ready phase, which carries the folder's name; in any other phase there is no
// call to show.
void CallNotesPageLinks::showNotes() {
    const auto* ready = notes_.flow().phase().as<Phase::Ready>();
    if (!ready) return;
    callsPage().show(std::optional<std::filesystem::path>(folderIn(notes_.keeper_.store(), ready->folder)));
    if (notes_.links.onNavigateAway) notes_.links.onNavigateAway();
}

void CallNotesPageLinks::addRecording() {
    if (!importer_) return;
    // A reading that already has its folder is shown instead of asking for another file. One
    // without a folder yet has nothing to show and falls through to choose().
    if (const auto reading = importer_->reading(); reading && reading->folder) {
        callsPage().show(std::optional<std::filesystem::path>(*reading->folder));
        return;
    }
    importer_->choose();
}

void CallNotesPageLinks::stopReading() {
    if (importer_) importer_->stop();
}

void CallNotesPageLinks::copyNotes() {
    const auto* ready = notes_.flow().phase().as<Phase::Ready>();
    if (!ready) return;
    // The page is read from the store, not from memory; when there is none, nothing is copied or
    // logged.
    const auto page = notes_.keeper_.store().notesPage(folderIn(notes_.keeper_.store(), ready->folder));
    if (!page) return;
    if (notes_.writing().copy) notes_.writing().copy(*page);
    notes_.log(eventLine(CallNotesEvent::notesCopied));
}

void CallNotesPageLinks::retryNotes() {
    const auto* ready = notes_.flow().phase().as<Phase::Ready>();
    if (!ready || notes_.readyOutcome() != CallNotesPanel::Ready::notWritten) return;
    const std::filesystem::path folder = folderIn(notes_.keeper_.store(), ready->folder);
    // The record is read aside: a long call's is many megabytes. By the time it is read the island
    // may have moved on to another call, whose card this must not take over.
    QPointer<CallNotesController> self(&notes_);
    // The work gets its own copies of the store and the folder, so it touches nothing of the
    // controller while off the main thread. The name is copied too, because `ready` points into
    // the flow's phase, which may have changed when the result comes back.
    BlockingWork::runAside(
        notes_.services_.aside, [store = notes_.keeper_.store(), folder] { return store.loadRecord(folder); },
        [self, folder, name = ready->folder](std::optional<MeetingRecord> record) {
            if (!self || !record) return;
            const auto* still = self->flow().phase().as<Phase::Ready>();
            // Phase, folder and outcome are all checked again. If the retry was pressed for call A
            // and the island shows call B by now, the names differ and B's card is left as it is.
            if (!still || still->folder != name || self->readyOutcome() != CallNotesPanel::Ready::notWritten) return;
            self->log(eventLine(CallNotesEvent::summaryTryingAgain));
            self->ending_.setReadyWaiting(l10n::tr("Writing the notes again\u2026"), true);
            self->ending_.writeNotes(*record, folder, true);
        });
}

void CallNotesPageLinks::stopWritingNotes() {
    // Notes can be in the making outside the Writing phase, as when the Calls page has them
    // written again, so a pending summary is enough for the stop to go through.
    if (!notes_.flow().phase().is<Phase::Writing>() && !notes_.ending_.hasAnySummary()) return;
    notes_.log(eventLine(CallNotesEvent::summaryStopPressed));
    if (notes_.writing().stopNotes) notes_.writing().stopNotes();
}

// Has a stored call's notes written again without touching the island's card, unlike retryNotes().
// `done` is called here when the controller or the record is missing; otherwise it moves on to
// writeNotes(). The callback is mutable because moving `done` out changes it.
void CallNotesPageLinks::writeNotesAgain(const std::filesystem::path& folder, std::function<void()> done) {
    QPointer<CallNotesController> self(&notes_);
    BlockingWork::runAside(
        notes_.services_.aside, [store = notes_.keeper_.store(), folder] { return store.loadRecord(folder); },
        [self, folder, done = std::move(done)](std::optional<MeetingRecord> record) mutable {
            if (!self || !record) {
                if (done) done();
                return;
            }
            self->log(eventLine(CallNotesEvent::summaryTryingAgainFromCallsPage));
            self->ending_.writeNotes(*record, folder, false, std::move(done));
        });
}

void CallNotesPageLinks::saveNames(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder) {
    // For the call the keeper holds, its record in memory is used, since lines and jots are added
    // there first and the file may lag behind. Any other call is loaded from the store.
    const bool isLive = notes_.keeper_.keeps(folder);
    std::optional<MeetingRecord> record = isLive ? notes_.keeper_.record() : notes_.keeper_.store().loadRecord(folder);
    if (!record) return;
    // The call just ended has its title from the notes writer in the file alone: without it the
    // live window, which follows this record, would fall back to the app's name.
    if (isLive && !record->topic)
        if (const auto stored = notes_.keeper_.store().loadRecord(folder)) record->topic = stored->topic;
    record->replaceNames(names);
    // Set before the save, so the call in hand carries the new names even when writing the file
    // fails; the failure is then logged.
    if (isLive) notes_.setRecord(record);
    try {
        // Stands in when no rules are given. It is declared outside the call because the rules are
        // passed on by dereference, and it has to live until saveNames() returns.
        const StoredNotesRules ownRules;
        notes_.keeper_.store().saveNames(*record, folder, notes_.writing().timeZone,
                                         notes_.writing().rules ? *notes_.writing().rules : ownRules);
        notes_.log(eventLine(CallNotesEvent::namesSaved, std::to_string(names.size()),
                             std::to_string(record->voices().size())));
    } catch (const std::exception& error) {
        notes_.log(eventLine(CallNotesEvent::namesSaveFailed, error.what()));
    }
    notes_.refreshViews();
}

void CallNotesPageLinks::checkWord(const CallNotesLibrary::WordAnswer& answer, const std::filesystem::path& folder) {
    const bool isLive = notes_.keeper_.keeps(folder);
    // A record is handed over only for the call the keeper holds; for any other the store gets
    // none and has the folder to go by.
    const std::optional<MeetingRecord> record = isLive ? notes_.keeper_.record() : std::nullopt;
    try {
        const StoredNotesRules ownRules;
        const auto updated = notes_.keeper_.store().checkWord(
            answer.best, answer.heard, answer.use, answer.listed, folder, record, notes_.writing().timeZone,
            notes_.writing().rules ? *notes_.writing().rules : ownRules);
        // Here the record in hand changes after the store has done its work, so an exception
        // leaves it as it was; saveNames() does it the other way round.
        if (isLive && updated) notes_.setRecord(updated);
        // `listed` is looked at first: an answer with both `listed` and `use` set is logged as
        // "typed", and "left" means neither was set.
        notes_.log(eventLine(CallNotesEvent::wordChecked, answer.listed ? "typed" : answer.use ? "used" : "left"));
    } catch (const std::exception& error) {
        notes_.log(eventLine(CallNotesEvent::wordSaveFailed, error.what()));
    }
    // Stands outside the try block, so an accepted word reaches the known words whether or not the
    // call's file could be saved.
    if (answer.use && notes_.services_.defaults && MeetingWordCheck::belongsInKnownWords(answer.best)) {
        const auto typed = NotesPageWriting::typedWords(*notes_.services_.defaults);
        const auto added = MeetingKnownWords::adding(answer.best, typed);
        // The settings are written only if the list changed; a word that adds nothing costs no
        // write.
        if (added != typed) notes_.services_.defaults->set(MeetingKnownWords::defaultsKey, nlohmann::json(added));
    }
    notes_.refreshViews();
}

// Pause, resume and stop are sent to the flow as events instead of changing anything here, so the
// flow decides what they do in its present phase. Pause and resume carry the moment of the press.
LiveTranscriptActions CallNotesPageLinks::liveActions() {
    QPointer<CallNotesController> self(&notes_);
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
        if (self) self->pages_.stopWritingNotes();
    };
    actions.open = [self](CallNotesLibrary::Tab tab) {
        if (!self) return;
        // Without a folder for the live call no page is shown, but the window still closes.
        if (const auto& folder = self->keeper_.live().folder()) self->pages_.callsPage().show(*folder, tab);
        if (self->pages_.liveWindow_) self->pages_.liveWindow_->close();
    };
    actions.close = [self] {
        if (self && self->pages_.liveWindow_) self->pages_.liveWindow_->close();
    };
    // Answers true when voices are not being split or the controller is gone. With splitting on
    // but no voices listener or no record, voice 0 cannot be named and the others can: voice 0
    // gives false, voice 2 gives true. With both there, CallVoices decides from the record.
    actions.canName = [self](int64_t voice) {
        if (!self || !self->splittingVoices_) return true;
        const bool listens = self->links.hasVoicesListener && self->links.hasVoicesListener();
        if (!listens || !self->keeper_.record()) return voice != 0;
        return CallVoices::canName(voice, *self->keeper_.record());
    };
    actions.name = [self](const std::vector<MeetingVoiceName>& names) {
        if (self) self->pages_.nameLiveCall(names);
    };
    return actions;
}

void CallNotesPageLinks::openLiveWindow(bool takeKeyboard) {
    // Made once, and only if a window factory is given; later calls show the same window again.
    // Its actions are therefore built a single time, which works because each one looks up the
    // controller's state when pressed.
    if (!liveWindow_ && notes_.writing().window)
        liveWindow_ = std::shared_ptr<LiveTranscriptWindowController>(
            notes_.writing().window(notes_.keeper_.live(), liveActions()).release());
    if (liveWindow_) liveWindow_->show(takeKeyboard);
    notes_.log(eventLine(CallNotesEvent::liveTranscriptOpened));
    if (notes_.links.onNavigateAway) notes_.links.onNavigateAway();
}

// The folder is copied first, so it stays the same through the steps below. saveNames() comes
// before the check at the end because it puts the new names into the keeper's record, and
// isNamedAsOne() has to see them there.
void CallNotesPageLinks::nameLiveCall(const std::vector<MeetingVoiceName>& names) {
    const auto folder = notes_.keeper_.live().folder();
    if (!folder) return;
    saveNames(names, *folder);
    notes_.keeper_.live().rename(names, *folder);
    if (notes_.keeper_.keeps(*folder) && notes_.keeper_.record() &&
        CallVoices::isNamedAsOne(*notes_.keeper_.record()) && notes_.links.onNamedAsOne)
        notes_.links.onNamedAsOne();
}

// A recording read into a call glances in the island for eight seconds, unless a call is busy.
void CallNotesPageLinks::recordingSaved(const MeetingRecord& record, const std::optional<MeetingNotes>& notes,
                                        const std::filesystem::path& folder, bool notWritten) {
    // The new call shows in the Calls page and the recent calls whatever the island shows.
    notes_.refreshViews();
    // From here on only the island is concerned: with call notes switched off or a call in any
    // phase but Idle, its face is left alone.
    if (!notes_.switchedOn() || !notes_.flow().phase().is<Phase::Idle>()) return;
    // The notes' writer is taken from the stored record, not from the one passed in; if the file
    // cannot be read, ready() is given none.
    const auto stored = notes_.keeper_.store().loadRecord(folder);
    const std::optional<MeetingNotesWriter> writer = stored ? stored->notesWriter : std::nullopt;
    const auto ready = CallNotesPanel::ready(record, notes, writer);
    // Later is what remains when no case below applies. `notWritten` outranks the worked-out
    // outcome, so a failed writing shows as such even if ready() says notes. Otherwise notes with
    // three to-dos give Ready{3}, and a Ready outcome without notes in hand gives Ready{0}.
    CallNotesGlance shown{CallNotesGlance::Later{}};
    if (notWritten)
        shown = CallNotesGlance{CallNotesGlance::NotWritten{}};
    else if (ready == CallNotesPanel::Ready::notes)
        shown = CallNotesGlance{CallNotesGlance::Ready{notes ? int64_t(notes->todos.size()) : 0}};
    else if (ready == CallNotesPanel::Ready::tooLittleSaid)
        shown = CallNotesGlance{CallNotesGlance::TooLittleSaid{}};
    notes_.face_.glanceAtRecording(shown, notes_.now());
}

}  // namespace corvane
