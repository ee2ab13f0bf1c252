/*
 * Takes an ended call from its record to saved notes: the transcript is written first, then the
 * page is asked for, then the page, its writer and its title are saved, and last the outcome is
 * logged, counted and announced. The stages writeNotes, askForPage, notesWritten and notesSaved
 * are chained by callbacks that share one Job and one read-only copy of the record. summaries_
 * maps a folder to its current Job. Blocking saves go through BlockingWork::runAside, and a
 * QPointer tells each later stage whether the controller still exists.
 */
#include <fmt/format.h>
#include <malloc.h>

#include <QPointer>
#include <QThreadPool>
#include <cmath>
#include <filesystem>
#include <utility>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEnding.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesRecordKeeper.hpp"
#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "MeetingStore/MeetingWaitingLine.hpp"

namespace corvane {

using Phase = MeetingNotesFlow::Phase;
namespace fs = std::filesystem;

namespace {

// A path ending in a slash has an empty filename, so the name is then taken from its parent:
// "calls/a/" and "calls/a" both give "a".
std::string nameOf(const std::filesystem::path& folder) {
    return folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
}

// The record on disk is the one in hand when its end was stored (dates are kept to the second).
bool onDisk(const MeetingStore& store, const MeetingRecord& record, const std::filesystem::path& folder) {
    const auto stored = store.loadRecord(folder);
    if (!stored) return false;
    // An end on one side alone means the stored record is older or newer than the one in hand.
    if (stored->endedAt.has_value() != record.endedAt.has_value()) return false;
    // Two records without an end match. Otherwise the ends may differ by less than a second either
    // way: 10:00:05.7 in hand matches a stored 10:00:05.
    return !record.endedAt || std::abs(stored->endedAt->secondsSince(*record.endedAt)) < 1;
}

}  // namespace

// Turns the outcome shown to the person into the value counted for usage. Notes without a known
// writer count as mac, and outcomes that left no notes fall through to none.
UsageEvent::NotesWritten CallNotesEnding::notesWritten(CallNotesPanel::Ready ready,
                                                       const std::optional<MeetingNotesWriter>& writer) {
    switch (ready) {
        case CallNotesPanel::Ready::notes:
            return writer && writer->place == MeetingNotesWriter::Place::online ? UsageEvent::NotesWritten::online
                                                                                : UsageEvent::NotesWritten::mac;
        case CallNotesPanel::Ready::later:
            return UsageEvent::NotesWritten::later;
        case CallNotesPanel::Ready::tooLittleSaid:
        case CallNotesPanel::Ready::notWritten:
            break;
    }
    return UsageEvent::NotesWritten::none;
}

// One job per folder: a newer one for the same folder calls the older off, which then writes
// nothing. The job waits once, for the page; the controller may be gone after that wait.
void CallNotesEnding::writeNotes(const MeetingRecord& record, const std::filesystem::path& folder, bool announce,
                                 std::function<void()> finished) {
    // Called off before the entry in summaries_ is overwritten below, since afterwards the older
    // job could no longer be found by its folder.
    cancelSummary(folder);
    auto job = std::make_shared<Job>();
    job->finished = std::move(finished);
    summaries_[folder] = job;
    // Taken before the transcript is saved, so the seconds logged at the end cover that save, the
    // wait for the page and its own saves.
    const Date started = now();
    // The flow's own call, for the one event this job sends it.
    std::optional<OngoingCall> call;
    // Copied because the flow may have moved on by the time the notes are saved. Without a call in
    // the phase it stays empty, and neither Saved nor Failed is sent.
    if (const OngoingCall* writingCall = hooks_.flow().phase().call()) call = *writingCall;
    QPointer<CallNotesEnding> self(this);
    // One copy of the record for every step: a long call's is many megabytes.
    auto shared = std::make_shared<const MeetingRecord>(record);
    // The transcript is on disk before the notes are asked for: a model that is slow or never
    // answers leaves the call readable all the while. A long call's record is read and written
    // aside.
    BlockingWork::runAside(
        services_.aside,
        [shared, folder, store = keeper_.store(), timeZone = writing_.timeZone]() -> std::optional<std::string> {
            try {
                std::error_code missing;
                // The error_code form of exists does not throw; a failed check reads as "not
                // there", and the transcript is written again.
                if (!onDisk(store, *shared, folder) || !fs::exists(folder / MeetingStore::transcriptName, missing))
                    store.saveTranscript(*shared, folder, timeZone);
            } catch (const std::exception& error) {
                return error.what();
            }
            return std::nullopt;
        },
        [self, job, shared, folder, announce, call, started](std::optional<std::string> notSaved) {
            // Called off or without its controller, the job ends here before a page is asked for.
            // The callback is taken out of the job before it runs, so it cannot run a second time.
            if (!self || job->cancelled) {
                if (job->finished) std::exchange(job->finished, {})();
                return;
            }
            // A failed transcript does not end the job: the step that saves the page checks onDisk
            // again and retries the save if the record is not there.
            if (notSaved) self->log(eventLine(CallNotesEvent::transcriptNotSaved, *notSaved));
            self->askForPage(job, shared, folder, announce, call, started);
        });
}

void CallNotesEnding::askForPage(const std::shared_ptr<Job>& job, const std::shared_ptr<const MeetingRecord>& shared,
                                 const std::filesystem::path& folder, bool announce, std::optional<OngoingCall> call,
                                 Date started) {
    QPointer<CallNotesEnding> self(this);
    // The log sink, like the store, rules and time zone below, is copied out of the controller so
    // that the callback can still save and log once the controller is gone.
    const auto lines = services_.log;
    const NotesPageWriting::Log log = [lines](const std::string& line) {
        if (lines) lines(line);
    };
    auto written = [self, job, shared, folder, announce, call, started, store = keeper_.store(), rules = writing_.rules,
                    timeZone = writing_.timeZone, log](WrittenNotes notes) mutable {
        const MeetingRecord& record = *shared;
        // Checked ahead of the controller, so a job called off while its page was being written
        // saves nothing on either path below.
        if (job->cancelled) {
            if (job->finished) std::exchange(job->finished, {})();
            return;
        }
        if (self) return self->notesWritten(job, shared, folder, announce, call, started, std::move(notes));
        // Gone while the page was written: the files are still saved.
        try {
            // One try covers all four saves here: the first that fails skips those after it and is
            // logged.
            if (!onDisk(store, record, folder)) store.saveTranscript(record, folder, timeZone);
            const StoredNotesRules ownRules;
            store.saveNotes(notes.page, folder, rules ? *rules : static_cast<const MeetingNotesRules&>(ownRules));
            if (notes.writer) store.saveNotesWriter(notes.writer, folder);
            store.saveTopic(notes.notes ? notes.notes->title() : std::nullopt, folder, timeZone);
        } catch (const std::exception& error) {
            log(eventLine(CallNotesEvent::summarySaveFailed, error.what()));
        }
    };
    // A supplied page writer replaces the built-in one. The callback is moved into whichever is
    // used, so the return also keeps it from being used again.
    if (writing_.notesPage) return writing_.notesPage(*shared, log, std::move(written));
    NotesPageWriting::Services none;
    none.aside = services_.aside;
    none.timeZone = writing_.timeZone.empty() ? "UTC" : writing_.timeZone;
    // The controller's clock while it exists, the system's afterwards.
    none.now = [self] { return self ? self->now() : Date::now(); };
    NotesPageWriting::notesPage(*shared, log, none, std::move(written));
}

void CallNotesEnding::notePagesBeforeCall() {
    // The first snapshot stays until letGoOfCallPages takes it; another call in between must not
    // move the baseline to a later, larger state.
    if (!pagesBeforeCall_) pagesBeforeCall_ = std::make_shared<const ResidentPages>(ResidentPages::now());
}

void CallNotesEnding::letGoOfCallPages() {
    // The snapshot is moved out below, so a second ending finds none and does nothing, and the
    // next call can take a fresh one.
    if (!pagesBeforeCall_) return;
    // What the C library keeps of the notes' own buffers goes back with them.
    QThreadPool::globalInstance()->start([pages = std::exchange(pagesBeforeCall_, {})] {
        ::malloc_trim(0);
        ResidentPages::releaseSince(*pages);
    });
}

// What the saves of a written page left to say.
struct CallNotesEnding::Saved {
    // When set, the page itself failed and the fields below keep their defaults, as nothing after
    // it was tried.
    std::optional<std::string> notSaved;
    bool writerSaved = false;
    std::optional<std::string> writerNotSaved;
    std::optional<std::string> titleNotSaved;
};

// The page, its writer and its title are saved aside (each save reads and writes the record
// whole), and what they left is applied on the main thread.
void CallNotesEnding::notesWritten(const std::shared_ptr<Job>& job, const std::shared_ptr<const MeetingRecord>& shared,
                                   const std::filesystem::path& folder, bool announce, std::optional<OngoingCall> call,
                                   Date started, WrittenNotes written) {
    QPointer<CallNotesEnding> self(this);
    // Copied out first because the second callback below moves `written` away, and the order in
    // which the two arguments are built is not fixed.
    const std::string page = written.page;
    const std::optional<MeetingNotesWriter> writer = written.writer;
    const std::optional<std::string> title = written.notes ? written.notes->title() : std::nullopt;
    BlockingWork::runAside(
        services_.aside,
        [shared, folder, page, writer, title, store = keeper_.store(), rules = writing_.rules,
         timeZone = writing_.timeZone] {
            const MeetingRecord& record = *shared;
            const StoredNotesRules ownRules;
            const MeetingNotesRules& used = rules ? *rules : static_cast<const MeetingNotesRules&>(ownRules);
            Saved saved;
            try {
                // The record finishing saved may not be on disk: notes are never announced over a
                // transcript that is not there.
                if (!onDisk(store, record, folder)) store.saveTranscript(record, folder, timeZone);
                store.saveNotes(page, folder, used);
            } catch (const std::exception& error) {
                // Returning here keeps a writer or title from being stored for a page that was not
                // saved.
                saved.notSaved = error.what();
                return saved;
            }
            // The writer and the title each have their own try: if one fails, the page stays saved
            // and the other is still attempted.
            if (writer) {
                try {
                    store.saveNotesWriter(writer, folder);
                    saved.writerSaved = true;
                } catch (const std::exception& error) {
                    saved.writerNotSaved = error.what();
                }
            }
            try {
                store.saveTopic(title, folder, timeZone);
            } catch (const std::exception& error) {
                saved.titleNotSaved = error.what();
            }
            return saved;
        },
        [self, job, shared, folder, announce, call, started, written = std::move(written)](Saved saved) mutable {
            if (!self) {
                if (job->finished) std::exchange(job->finished, {})();
                return;
            }
            self->notesSaved(job, shared, folder, announce, call, started, std::move(written), saved);
        });
}

void CallNotesEnding::notesSaved(const std::shared_ptr<Job>& job, const std::shared_ptr<const MeetingRecord>& shared,
                                 const std::filesystem::path& folder, bool announce, std::optional<OngoingCall> call,
                                 Date started, WrittenNotes written, const Saved& saved) {
    const MeetingRecord& record = *shared;
    // The entry is erased only if it is still this job's, since a newer job for the folder may
    // have taken its place. It goes before the finished callback runs, so that callback no longer
    // finds this job listed.
    const auto endJob = [this, &job, &folder] {
        const auto found = summaries_.find(folder);
        if (found != summaries_.end() && found->second == job) summaries_.erase(found);
        letGoOfCallPages();
        if (job->finished) std::exchange(job->finished, {})();
    };
    if (saved.notSaved) {
        log(eventLine(CallNotesEvent::summarySaveFailed, *saved.notSaved));
        if (announce && call) hooks_.send({MeetingNotesFlow::Event::Failed{CallLive::Stopped::notSaved(), *call}});
        return endJob();
    }
    // Clamped because the clock may have been set back meanwhile: 12.34 seconds logs as "12.3",
    // -0.4 as "0.0".
    log(eventLine(CallNotesEvent::summarySaved, fmt::format("{:.1f}", std::max(0.0, now().secondsSince(started)))));
    // writerSaved is set only where a writer existed, which makes the dereference valid. The look
    // is queued to run from the event loop after this method, so the controller and the hook are
    // checked again there.
    if (saved.writerSaved && written.writer->waitsForOnline && written.writer->notBefore && writing_.planNextLook) {
        QPointer<CallNotesEnding> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->writing_.planNextLook) self->writing_.planNextLook();
            },
            Qt::QueuedConnection);
    }
    if (saved.writerNotSaved) log(eventLine(CallNotesEvent::writerNotSaved, *saved.writerNotSaved));
    const std::optional<std::string> title = written.notes ? written.notes->title() : std::nullopt;
    if (saved.titleNotSaved) log(eventLine(CallNotesEvent::titleNotSaved, *saved.titleNotSaved));
    if (announce) {
        const int64_t todos = written.notes ? int64_t(written.notes->todos.size()) : 0;
        keeper_.setSavedTodos(todos);
        // Set before the count, the live call's outcome and the notice below, which all read
        // readyOutcome_. A page that could not be written outranks what the panel would judge from
        // the notes.
        setReadyOutcome(written.notWritten ? CallNotesPanel::Ready::notWritten
                                           : CallNotesPanel::ready(record, written.notes, written.writer));
        if (writing_.count) {
            // A record without an end is measured up to now, and a negative length counts as zero.
            // Minutes are rounded: 1530 seconds are 25.5 minutes, counted as 26.
            const double length = std::max(0.0, record.endedAt.value_or(now()).secondsSince(record.startedAt));
            writing_.count(UsageEvent::callEnded(int64_t(std::round(length / 60)),
                                                 notesWritten(readyOutcome_, written.writer), record.isInPerson()));
        }
        keeper_.live().settle(folder, CallLive::Outcome{CallLive::Outcome::Saved{readyOutcome_, todos}}, title);
        const std::string name = nameOf(folder);
        if (call) hooks_.send({MeetingNotesFlow::Event::Saved{name, *call}});
        if (services_.notify) {
            auto notice = CallNotesPanel::readyNotice(record, readyOutcome_, todos, services_.calendar);
            // Notes that could not be written are never announced as ready: the notice says why.
            if (written.notWritten) notice = CallNotesPanel::notWrittenNotice(*written.notWritten);
            if (notice)
                services_.notify(notice->title, notice->body, "meetings.notesReady." + name,
                                 CallNotesServices::UserInfo{{"corvane.call", name}});
        }
        // The phase is read after Saved was sent, as that event may have changed it. The name
        // check keeps these notes off the page of another call.
        if (const auto* ready = hooks_.flow().phase().as<Phase::Ready>(); ready && ready->folder == name) {
            setReadyNotes(written.notes);
            const bool waits = written.writer && written.writer->noNotesYet;
            if (written.notWritten)
                setReadyWaiting(written.notWritten);
            else
                setReadyWaiting(waits ? MeetingFiles::waitingLine(written.writer) : std::nullopt);
        }
    }
    if (hooks_.refreshViews) hooks_.refreshViews();
    // Last, so that whoever waits on the finished callback finds the outcome set and the views
    // refreshed.
    endJob();
}

}  // namespace corvane
