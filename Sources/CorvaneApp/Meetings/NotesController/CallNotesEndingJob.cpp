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
#include "MeetingStore/MeetingWaitingLine.hpp"

namespace corvane {

using Phase = MeetingNotesFlow::Phase;
namespace fs = std::filesystem;

namespace {

std::string nameOf(const std::filesystem::path& folder) {
    return folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
}

// The record on disk is the one in hand when its end was stored (dates are kept to the second).
bool onDisk(const MeetingStore& store, const MeetingRecord& record, const std::filesystem::path& folder) {
    const auto stored = store.loadRecord(folder);
    if (!stored) return false;
    if (stored->endedAt.has_value() != record.endedAt.has_value()) return false;
    return !record.endedAt || std::abs(stored->endedAt->secondsSince(*record.endedAt)) < 1;
}

}  // namespace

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
    cancelSummary(folder);
    auto job = std::make_shared<Job>();
    job->finished = std::move(finished);
    summaries_[folder] = job;
    const Date started = now();
    // The flow's own call, for the one event this job sends it.
    std::optional<OngoingCall> call;
    if (const OngoingCall* writingCall = hooks_.flow().phase().call()) call = *writingCall;
    QPointer<CallNotesEnding> self(this);
    const auto lines = services_.log;
    const NotesPageWriting::Log log = [lines](const std::string& line) {
        if (lines) lines(line);
    };
    // The transcript is on disk before the notes are asked for: a model that is slow or never
    // answers leaves the call readable all the while.
    try {
        std::error_code missing;
        if (!onDisk(keeper_.store(), record, folder) || !fs::exists(folder / MeetingStore::transcriptName, missing))
            keeper_.store().saveTranscript(record, folder, writing_.timeZone);
    } catch (const std::exception& error) {
        log(eventLine(CallNotesEvent::transcriptNotSaved, error.what()));
    }
    auto written = [self, job, record, folder, announce, call, started, store = keeper_.store(), rules = writing_.rules,
                    timeZone = writing_.timeZone, log](WrittenNotes notes) mutable {
        if (job->cancelled) {
            if (job->finished) std::exchange(job->finished, {})();
            return;
        }
        if (self) return self->notesWritten(job, record, folder, announce, call, started, std::move(notes));
        // Gone while the page was written: the files are still saved.
        try {
            if (!onDisk(store, record, folder)) store.saveTranscript(record, folder, timeZone);
            const StoredNotesRules ownRules;
            store.saveNotes(notes.page, folder, rules ? *rules : static_cast<const MeetingNotesRules&>(ownRules));
            if (notes.writer) store.saveNotesWriter(notes.writer, folder);
            store.saveTopic(notes.notes ? notes.notes->title() : std::nullopt, folder, timeZone);
        } catch (const std::exception& error) {
            log(eventLine(CallNotesEvent::summarySaveFailed, error.what()));
        }
    };
    if (writing_.notesPage) return writing_.notesPage(record, log, std::move(written));
    NotesPageWriting::Services none;
    none.timeZone = writing_.timeZone.empty() ? "UTC" : writing_.timeZone;
    none.now = [self] { return self ? self->now() : Date::now(); };
    NotesPageWriting::notesPage(record, log, none, std::move(written));
}

void CallNotesEnding::notePagesBeforeCall() {
    if (!pagesBeforeCall_) pagesBeforeCall_ = std::make_shared<const ResidentPages>(ResidentPages::now());
}

void CallNotesEnding::letGoOfCallPages() {
    if (!pagesBeforeCall_) return;
    // What the C library keeps of the notes' own buffers goes back with them.
    QThreadPool::globalInstance()->start([pages = std::exchange(pagesBeforeCall_, {})] {
        ::malloc_trim(0);
        ResidentPages::releaseSince(*pages);
    });
}

void CallNotesEnding::notesWritten(const std::shared_ptr<Job>& job, const MeetingRecord& record,
                                   const std::filesystem::path& folder, bool announce, std::optional<OngoingCall> call,
                                   Date started, WrittenNotes written) {
    const StoredNotesRules ownRules;
    const MeetingNotesRules& rules = writing_.rules ? *writing_.rules : ownRules;
    const auto endJob = [this, &job, &folder] {
        const auto found = summaries_.find(folder);
        if (found != summaries_.end() && found->second == job) summaries_.erase(found);
        letGoOfCallPages();
        if (job->finished) std::exchange(job->finished, {})();
    };
    try {
        // The record finishing saved may not be on disk: notes are never announced over a
        // transcript that is not there.
        if (!onDisk(keeper_.store(), record, folder)) keeper_.store().saveTranscript(record, folder, writing_.timeZone);
        keeper_.store().saveNotes(written.page, folder, rules);
    } catch (const std::exception& error) {
        log(eventLine(CallNotesEvent::summarySaveFailed, error.what()));
        if (announce && call) hooks_.send({MeetingNotesFlow::Event::Failed{CallLive::Stopped::notSaved(), *call}});
        return endJob();
    }
    log(eventLine(CallNotesEvent::summarySaved, fmt::format("{:.1f}", std::max(0.0, now().secondsSince(started)))));
    if (written.writer) {
        try {
            keeper_.store().saveNotesWriter(written.writer, folder);
            if (written.writer->waitsForOnline && written.writer->notBefore && writing_.planNextLook) {
                QPointer<CallNotesEnding> self(this);
                QMetaObject::invokeMethod(
                    this,
                    [self] {
                        if (self && self->writing_.planNextLook) self->writing_.planNextLook();
                    },
                    Qt::QueuedConnection);
            }
        } catch (const std::exception& error) {
            log(eventLine(CallNotesEvent::writerNotSaved, error.what()));
        }
    }
    const std::optional<std::string> title = written.notes ? written.notes->title() : std::nullopt;
    try {
        keeper_.store().saveTopic(title, folder, writing_.timeZone);
    } catch (const std::exception& error) {
        log(eventLine(CallNotesEvent::titleNotSaved, error.what()));
    }
    if (announce) {
        const int64_t todos = written.notes ? int64_t(written.notes->todos.size()) : 0;
        keeper_.setSavedTodos(todos);
        setReadyOutcome(written.notWritten ? CallNotesPanel::Ready::notWritten
                                           : CallNotesPanel::ready(record, written.notes, written.writer));
        if (writing_.count) {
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
    endJob();
}

}  // namespace corvane
