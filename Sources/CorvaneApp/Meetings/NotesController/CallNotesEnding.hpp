#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "CallNotes/CallNotesPanel.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesServices.hpp"
#include "CorvaneApp/Meetings/NotesWriting/NotesPageWriting.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "Platform/ResidentPages/ResidentPages.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {

class CallNotesLive;
class CallNotesRecordKeeper;
class LiveTranscriptWindowController;
struct LiveTranscriptActions;

// What the notes job, finishing and the Calls page links use of the rest of the program; each may
// be left empty.
struct CallNotesWriting {
    // The notes page of a record (online first, else the local model); `done` once, on the main
    // thread. Absent: a page saying the local model isn't there.
    std::function<void(const MeetingRecord&, const NotesPageWriting::Log&, std::function<void(WrittenNotes)>)>
        notesPage;
    // The record's lines respelled with the person's known words; `done` on the main thread.
    // Absent: the typed words and the store's earlier calls, read off the main thread.
    std::function<void(MeetingRecord, const NotesPageWriting::Log&, std::function<void(MeetingRecord)>)> respell;
    // The one set of rules every store write of a page takes.
    std::shared_ptr<const MeetingNotesRules> rules;
    // Counts one usage event.
    std::function<void(const UsageEvent&)> count;
    // The online notes service plans its next look at the calls waiting for it.
    std::function<void()> planNextLook;
    // The zone call folders and pages follow; "" is the machine's.
    std::string timeZone;
    // Puts a notes page on the clipboard as Markdown.
    std::function<void(const std::string& page)> copy;
    // The live transcript window over the live model, with the controller's actions.
    std::function<std::unique_ptr<LiveTranscriptWindowController>(CallNotesLive&, LiveTranscriptActions)> window;
    // The library's own services when the Calls page is made.
    CallNotesLibrary::Services library;
    // Calls off the notes being written; each run answers as stopped. Absent: nothing to stop.
    std::function<void()> stopNotes;
};

// The end of a call's notes: the sides stop and settle, the record is completed, respelled and
// saved, and a kept call goes on to its notes job while a dropped one is removed a little later.
// One job stands per folder; a newer one calls the older off. It keeps what the notes left for the
// island and the notice (the notes ready, how they came out, the line while they wait), each with
// its own signal emitted on a real change. Main thread only.
class CallNotesEnding final : public QObject {
    Q_OBJECT
public:
    using Done = CallNotesServices::Done;
    using Step = std::function<void(Done done)>;
    static constexpr double removalDelay = 125;

    // What the ending asks of the controller it serves.
    struct Hooks {
        // The flow now, and one event for it.
        std::function<const MeetingNotesFlow&()> flow;
        std::function<void(const MeetingNotesFlow::Event&)> send;
        // Stops every capture of the call and lets its tracks settle.
        std::function<void(bool keeping, std::function<void(CallNotesLinks::SidesEnded)> done)> endSides;
        // The tracks settled: the channels' health and the start check are over.
        std::function<void()> sidesSettled;
        // Voices of the call are told apart no more.
        std::function<void()> voicesSettled;
        // The notes of a kept call, through the controller's own step.
        std::function<void(const MeetingRecord&, const std::filesystem::path&, bool announce)> summarise;
        // A step on the controller's serial chain.
        std::function<void(Step)> enqueue;
        // The Calls page and recent calls read the store again.
        std::function<void()> refreshViews;
        // A call folder removed for good.
        std::function<void(const std::filesystem::path&)> remove;
    };

    CallNotesEnding(const CallNotesServices& services, CallNotesRecordKeeper& keeper, Hooks hooks,
                    QObject* parent = nullptr);
    ~CallNotesEnding() override;

    void setWriting(CallNotesWriting writing) { writing_ = std::move(writing); }
    const CallNotesWriting& writing() const { return writing_; }

    // The end of a call, its notes job and the removal of a dropped call.
    void finishCall(bool keeping, Done done);
    void writeNotes(const MeetingRecord& record, const std::filesystem::path& folder, bool announce,
                    std::function<void()> finished = {});
    void discardSoon(const std::filesystem::path& folder);
    void discard(const std::filesystem::path& folder);
    // Cancels the job standing for a folder (notes being continued there).
    void cancelSummary(const std::filesystem::path& folder);
    bool hasSummary(const std::filesystem::path& folder) const { return summaries_.count(folder) > 0; }
    bool hasAnySummary() const { return !summaries_.empty(); }
    // The removals that slept with the computer are set again for what is left of them.
    void rearmRemovals();
    // The program's own pages are noted when a call's work begins; once its notes are saved (or the
    // call dropped), the pages that only its work used (the recognisers', the voices', the
    // languages') go, off the main thread.
    void notePagesBeforeCall();
    void letGoOfCallPages();

    // The usage value of a call's notes.
    static UsageEvent::NotesWritten notesWritten(CallNotesPanel::Ready ready,
                                                 const std::optional<MeetingNotesWriter>& writer);

    // What the notes of the last call left.
    const std::optional<MeetingNotes>& readyNotes() const { return readyNotes_; }
    CallNotesPanel::Ready readyOutcome() const { return readyOutcome_; }
    const std::optional<std::string>& readyWaiting() const { return readyWaiting_; }
    // The notes of the last call are being written again now, from the card's "Try again".
    bool readyRewriting() const { return readyRewriting_; }
    void setReadyNotes(std::optional<MeetingNotes> notes);
    void setReadyOutcome(CallNotesPanel::Ready outcome);
    // The line under the card; any line but the one of a rewrite ends the rewrite.
    void setReadyWaiting(std::optional<std::string> waiting, bool rewriting = false);

signals:
    void readyNotesChanged();
    void readyOutcomeChanged();
    void readyWaitingChanged();

private:
    struct Job;
    void afterSidesEnded(bool keeping, CallNotesLinks::SidesEnded ended, Done done);
    void finishKept(MeetingRecord copy, Done done);
    void finishEnd(MeetingRecord copy, bool keeping, Done done);
    struct Saved;
    void askForPage(const std::shared_ptr<Job>& job, const std::shared_ptr<const MeetingRecord>& record,
                    const std::filesystem::path& folder, bool announce, std::optional<OngoingCall> call, Date started);
    void notesWritten(const std::shared_ptr<Job>& job, const std::shared_ptr<const MeetingRecord>& record,
                      const std::filesystem::path& folder, bool announce, std::optional<OngoingCall> call, Date started,
                      WrittenNotes written);
    void notesSaved(const std::shared_ptr<Job>& job, const std::shared_ptr<const MeetingRecord>& record,
                    const std::filesystem::path& folder, bool announce, std::optional<OngoingCall> call, Date started,
                    WrittenNotes written, const Saved& saved);
    void armRemoval(const std::filesystem::path& folder, const std::shared_ptr<Job>& job, double seconds);
    std::optional<std::vector<MeetingVoiceName>> named(const std::filesystem::path& folder) const;
    void log(const std::string& line) const;
    Date now() const;

    const CallNotesServices& services_;
    CallNotesRecordKeeper& keeper_;
    Hooks hooks_;
    CallNotesWriting writing_;
    std::map<std::filesystem::path, std::shared_ptr<Job>> summaries_;
    // The program's own pages as they were when the call began.
    std::shared_ptr<const ResidentPages> pagesBeforeCall_;
    std::optional<MeetingNotes> readyNotes_;
    CallNotesPanel::Ready readyOutcome_ = CallNotesPanel::Ready::notes;
    std::optional<std::string> readyWaiting_;
    bool readyRewriting_ = false;
};

}  // namespace corvane
