#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/CallChannelHealth.hpp"
#include "CallDetection/CallDetector.hpp"
#include "CallDetection/CallStartCheck.hpp"
#include "CallNotes/CallNotesPanel.hpp"
#include "CallNotes/HandNotesSource.hpp"
#include "CallNotes/NotesPlace.hpp"
#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/CallSpeech/SpeechSetup.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsTabModel.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesIslandFace.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesLaunchCleanUp.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesRecordKeeper.hpp"
#include "CorvaneApp/Meetings/NotesWriting/NotesPageWriting.hpp"
#include "CorvaneApp/Meetings/RecordingReading.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceListener.hpp"
#include "Island/IslandNeighbours.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Platform/ResidentPages/ResidentPages.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {
class CallAppQuitWatch;
class LiveTranscriptWindowController;
class RecordingImporter;
struct LiveTranscriptActions;
}  // namespace corvane

namespace corvane {

class CallNotesLive;
class DefaultsStore;
struct CallSidesHooks;
class RecentCalls;

// The one controller of call notes, on the main thread for the life of the process. Every call
// change, press and timer becomes one event of the note-taking flow; the flow decides, and the
// controller carries out the effects it returns, in order, with the work of beginning and finishing
// notes on one serial chain. It also keeps what the island shows of notes (the pill's mark, the
// glance of the last call), takes notes by hand or of the room, cleans up calls left unfinished by
// an earlier run, watches the call-notes switch and writes the meetings log.
// Each observable has its own signal, emitted only on a real change. The Calls tab reads the
// controller through CallNotesTabModel.
class CallNotesController final : public QObject {
    Q_OBJECT
public:
    // A pause of the call being taken; `to` is absent while it lasts.
    using Pause = CallNotesRecordKeeper::Pause;

    // The result of writing one call's notes page.
    using WrittenNotes = corvane::WrittenNotes;

    // A step of the serial chain: it calls `done` once its work is over, and the next step starts
    // only then.
    using Done = std::function<void()>;
    using Step = std::function<void(Done done)>;

    // The audio of a call being written down, once its folder, record and speech are ready: the
    // microphone transcribed as the other side for a meeting in the room; the microphone and the call
    // application's own sound for a call. Each side's track hands its lines to heard() and what it
    // is hearing to hearing(). `offset` is the seconds from the record's start to now.
    // What the sides leave once stopped: the languages of the person's track then the other
    // side's, the other side's timed words, and a kept call's voices listener's report.
    struct SidesStopped {
        std::vector<std::string> languages;
        std::vector<CallLanguageFollow::Timed> themWords;
        std::optional<CallVoiceListener::Report> voices;
    };
    // The last speech of each side that the one-second watch counts (none in a pause).
    struct Spoken {
        std::optional<Date> mine;
        std::optional<Date> theirs;
    };
    // `stop` ends every side and lets the tracks settle (finishing calls it through stopSides());
    // `look` is the sides' part of the one-second watch.
    struct Sides {
        std::function<void(const CallSpeech& speech, double offset)> room;
        std::function<void(const OngoingCall& call, const CallSpeech& speech, double offset, Done done)> call;
        std::function<void(bool keeping, std::function<void(SidesStopped)> done)> stop;
        std::function<Spoken(const OngoingCall& call, Date now)> look;
    };

    // The work on a call's notes that the chain runs after beginning. A missing one is done at once.
    struct Steps {
        std::function<void(bool keeping, Done done)> finish;
        std::function<void(const MeetingRecord& record, const std::filesystem::path& folder, bool announce)> summarise;
    };

    using UserInfo = std::map<std::string, std::string>;

    struct Services {
        // The settings, read at each use; outlives the controller.
        DefaultsStore* defaults = nullptr;
        // Time and timers; outlives the controller.
        IslandClock* clock = nullptr;
        // The folder holding one folder per call; empty is the workspace's Meetings folder.
        std::filesystem::path storeRoot;
        // One line for the meetings log.
        std::function<void(const std::string&)> log;
        // The id of the application in front, as the players are named; none without one.
        std::function<std::optional<std::string>()> frontApplication;
        // Posts a notice (title, body, identifier, user info).
        std::function<void(const std::string&, const std::string&, const std::string&, const UserInfo&)> notify;
        // The calendar that notices' times follow; the machine's by default.
        CallsCard::Calendar calendar;
        // The engine the call's languages are looked up in; none begins no notes.
        std::shared_ptr<SpeechEngine> speech;
        Sides sides;
        Steps steps;
    };

    // How long the calendar may take to name a call's event before it counts as none.
    static constexpr double eventWait = 2;
    // How long a finished or failed call stays before it is dismissed.
    static constexpr double lingerFor = 600;
    static constexpr double lookEvery = 1;
    static constexpr double saveAfter = CallNotesRecordKeeper::saveAfter;
    static constexpr double wakeWait = 5;

    explicit CallNotesController(Services services, QObject* parent = nullptr);
    ~CallNotesController() override;

    // What the sides give back once every capture stopped and both tracks settled.
    struct SidesEnded {
        // The languages of the person's track, then the other side's.
        std::vector<std::string> languages;
    };
    // What the shell links the controller to, set before start(); an absent one answers nothing.
    struct Links {
        std::function<std::optional<OngoingCall>()> latestCall;
        // The calendar's event of a call that started at a date, with its meeting service when known;
        // it answers later, on the main thread.
        std::function<void(Date, std::optional<MeetingLink::Provider>,
                           std::function<void(std::optional<MeetingEvent>)>)>
            eventNear;
        // Called after the glance changed.
        std::function<void()> onChange;
        // The applications that play sound now, and the meeting service of a call in a browser.
        std::function<std::vector<HandNotesSource::Player>()> playingApps;
        std::function<std::optional<MeetingLink::Provider>(const OngoingCall&)> siteOf;
        // Whether an application records from a microphone now.
        std::function<bool(const std::string& appId)> isOnMicrophone;
        // The processes of an application, watched from the start of recording for its quit.
        std::function<std::vector<pid_t>(const std::string& appId)> processesOf;
        // Called after opening a call, the Calls page, the notes or the live window, so that the
        // island closes.
        std::function<void()> onNavigateAway;
        // Whether the other side's voices are being listened to; absent counts as no.
        std::function<bool()> hasVoicesListener;
        // Every voice of the call being taken was named as one person: voices need telling apart no more.
        std::function<void()> onNamedAsOne;
        // Stops every capture of the call and lets both tracks settle within trackLimit; `done` gets
        // their languages. Absent: there is nothing to stop.
        std::function<void(bool keeping, std::function<void(SidesEnded)> done)> endSides;
        // The call an earlier run left going, while it may still come back; absent: none.
        std::function<std::optional<OngoingCall>()> callToResume;
    };
    Links links;

    // The launch step: the switch watch, then the clean-up of calls an earlier run left unfinished.
    void start();

    // Every started, ended or resumed call of the call monitor.
    void callChanged(const CallDetector::Change& change);
    // The one way an event reaches the flow.
    void send(const MeetingNotesFlow::Event& event);

    // The take-notes button: notes of the offered call, a stop, or notes by hand.
    void pressHandButton();
    void takeNotesByHand();
    // The countdown's skip: back to the offer.
    void skipCountdown();
    // Online notes written again later for `folder`; `replaced` is false when the notes this
    // computer wrote were kept beside the new ones.
    void notesRedone(const std::filesystem::path& folder, const MeetingNotes& notes, bool replaced);
    // The computer woke: timers that slept with it are set again for what is left.
    void woke();
    // The computer is about to sleep: notes being taken stop.
    void beforeSleep();
    // The computer woke: a call stopped by the sleep is taken up again when its application is
    // still on a call five seconds later.
    void afterWake();
    // An application quit: the call being recorded hears of its own application only.
    void appQuit(const std::string& appId);

    // What the sides' tracks hear: an event of one side's track, a finished line, and the lines held
    // back with the words being heard now.
    void heard(const CallTrack::Event& event, MeetingSpeaker side);
    void heard(const MeetingSegment& line);
    void hearing(const std::vector<MeetingSegment>& held, const std::string& text, MeetingSpeaker side);
    // The record saved a second after the last of a burst of changes, or at once.
    void saveSoon();
    void saveNow();
    // Whether a moment of the call lies in one of its pauses (a pause holds its start, not its end).
    bool wasPaused(Date at) const;
    bool isPaused() const { return flow_.pausedSince().has_value(); }
    // The call monitor's call when it is of `appId`, else `fallback`.
    std::optional<OngoingCall> current(const std::optional<OngoingCall>& fallback, const std::string& appId) const;

    // The call being recorded when it was started by hand or is in the room.
    std::optional<OngoingCall> inPersonCall() const;
    std::string callTitle(const OngoingCall& call) const;
    std::string callName(const OngoingCall& call) const;
    std::optional<MeetingEvent> event(const OngoingCall& call) const;
    std::optional<std::string> readyTitle(const OngoingCall& call) const;

    // Observables.
    const MeetingNotesFlow& flow() const { return flow_; }
    const CallChannelHealth& health() const { return health_; }
    const std::optional<CallStartCheck>& startCheck() const { return startCheck_; }
    const std::optional<MeetingEvent>& callEvent() const { return callEvent_; }
    int64_t jotCount() const { return jotCount_; }
    const std::optional<MeetingNotes>& readyNotes() const { return readyNotes_; }
    CallNotesPanel::Ready readyOutcome() const { return readyOutcome_; }
    const std::optional<std::string>& readyWaiting() const { return readyWaiting_; }
    const MeetingNotesFlow::PillMark& pillMark() const { return face_.mark; }
    bool isMuted() const { return isMuted_; }
    const std::optional<CallNotesGlance>& glance() const { return face_.glance; }
    const std::optional<Date>& glanceAt() const { return face_.glanceAt; }
    bool seenSwitch() const { return cleanUp_.seenSwitch(); }

    // What the call being taken holds.
    const std::optional<std::filesystem::path>& folder() const { return keeper_.folder; }
    const std::optional<MeetingRecord>& record() const { return keeper_.record; }
    bool recordIsLive() const { return keeper_.recordIsLive; }
    const std::optional<OngoingCall>& eventCall() const { return eventCall_; }
    const std::vector<Pause>& pauses() const { return keeper_.pauses; }
    const std::map<MeetingSpeaker, int64_t>& wordsHeard() const { return keeper_.wordsHeard; }
    const std::optional<Date>& lastWords() const { return keeper_.lastWords; }
    const std::optional<std::string>& stoppedBySleep() const { return stoppedBySleep_; }
    bool savePending() const { return keeper_.savePending(); }
    int64_t savedTodos() const { return keeper_.savedTodos; }
    // Steps waiting on the chain, the running one included.
    size_t chainLength() const { return chain_.size() + (stepRunning_ ? 1 : 0); }

    const MeetingStore& store() const { return keeper_.store; }
    CallNotesLive& live() const { return *keeper_.live; }

    // The Calls tab.
    RecentCalls* recentCalls() const { return keeper_.recentCalls.get(); }
    bool takingNotes() const { return flow_.phase().is<MeetingNotesFlow::Phase::Recording>(); }
    std::optional<MeetingNotesFlow::HandButton> handButton() const { return flow_.handButton(); }
    void stop();

signals:
    void flowChanged();
    void healthChanged();
    void startCheckChanged();
    void callEventChanged();
    void jotCountChanged();
    void readyNotesChanged();
    void readyOutcomeChanged();
    void readyWaitingChanged();
    void pillMarkChanged();
    void isMutedChanged();
    void glanceChanged();
    void glanceAtChanged();
    void seenSwitchChanged();
    // The recording being read changed (started, moved on or ended).
    void readingChanged();

private:
    // The state and its launch.
    void refreshViews();
    void log(const std::string& line) const;
    bool switchedOn() const;
    bool autoStart() const;
    Date now() const;

    // The flow driver.
    void lookUpEvent(const OngoingCall& call);
    void answerEvent(const OngoingCall& call, uint64_t asked, std::optional<MeetingEvent> event);
    void enqueue(Step step);
    void runNextStep();
    OngoingCall current(const OngoingCall& call) const;
    void begin(const OngoingCall& call, bool continuing, Done done);
    void setJotCount(int64_t count);
    void finish(bool keeping, Done done);
    void summarise(const MeetingRecord& record, const std::filesystem::path& folder, bool announce);
    void followPauseInRecord();
    void closePause(Date at);
    void setRecord(std::optional<MeetingRecord> record);

    // The follow-ups of a new state.
    void scheduleLinger();
    void armLinger(double seconds);
    void followRecording();
    void armLook();
    void look();
    void watchTheMac();
    void followCountdown();
    void followGlance();
    void refreshPillMark();
    void settleTheAsk();

    // Notes by hand, once the calendar answered.
    void handStart(const OngoingCall& call, bool inPerson, Date at, std::optional<MeetingEvent> event);
    static std::string eventText(const std::optional<MeetingEvent>& event);

    // Notices.
    void postReady(const std::filesystem::path& folder, const MeetingRecord& record, const MeetingNotes& notes,
                   int64_t todos);

    void setCallEvent(std::optional<MeetingEvent> event);
    void setReadyNotes(std::optional<MeetingNotes> notes);
    void setReadyOutcome(CallNotesPanel::Ready outcome);
    void setReadyWaiting(std::optional<std::string> waiting);
    void setMuted(bool muted);

    Services services_;
    CallNotesRecordKeeper keeper_;

    MeetingNotesFlow flow_;
    CallChannelHealth health_;
    std::optional<CallStartCheck> startCheck_;
    std::optional<MeetingEvent> callEvent_;
    int64_t jotCount_ = 0;
    std::optional<MeetingNotes> readyNotes_;
    CallNotesPanel::Ready readyOutcome_ = CallNotesPanel::Ready::notes;
    std::optional<std::string> readyWaiting_;
    bool isMuted_ = false;
    CallNotesIslandFace face_;
    CallNotesLaunchCleanUp cleanUp_;

    std::optional<OngoingCall> eventCall_;
    // Counts the calendar questions, so that only the answer to the last one is taken.
    uint64_t eventAsked_ = 0;
    std::unique_ptr<IslandClock::Task> eventTimeout_;
    // An unfinished call's folder kept open at launch for the call, and the wait for it.
    std::optional<std::filesystem::path> heldForResume_;
    std::unique_ptr<IslandClock::Task> resumeWait_;
    // A hand start waiting for the calendar.
    bool handWaiting_ = false;
    uint64_t handAsked_ = 0;
    std::unique_ptr<IslandClock::Task> handTimeout_;

    std::deque<Step> chain_;
    bool stepRunning_ = false;

    std::unique_ptr<IslandClock::Task> linger_;
    // When the linger is due, kept across a sleep.
    std::optional<Date> lingerDue_;
    std::unique_ptr<IslandClock::Task> looking_;
    std::unique_ptr<IslandClock::Task> countdown_;
    std::optional<std::string> stoppedBySleep_;
    std::unique_ptr<IslandClock::Task> wakeLook_;

    std::unique_ptr<CallAppQuitWatch> quitWatch_;

    // ---------------------------------------------------------------------------------------------
    // The end of a call and its notes: finishing, the notes job, the Calls page and live window
    // links, the small call actions and the glance of a recording read into a call.
public:
    // What the notes job and finishing use of the rest of the program; each may be left empty.
    struct Writing {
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

    // How long each side's track may take to settle, and how long a dropped call's folder stays.
    static constexpr double trackLimit = 15;
    static constexpr double removalDelay = 125;
    static constexpr double glanceFor = 8;

    // Set by the shell before the first call ends.
    void setWriting(Writing writing);
    const Writing& writing() const { return writing_; }
    // The Calls page, made on first use and kept.
    CallsPage& callsPage();
    bool madeCallsPage() const { return madeCallsPage_ != nullptr; }
    // The recording importer the Calls page and the island read through; its saved calls glance.
    void setImporter(RecordingImporter* importer);

    // The Calls tab's links.
    void showCall(const std::string& folderName);
    void showCallsPage();
    void addRecording();
    void stopReading();
    std::optional<RecordingReading> reading() const;
    bool addsRecordings() const;
    void showNotes();
    void jot(const std::string& text);
    bool mark();
    void copyNotes();
    // The notes-ready card's "Try again" of notes that could not be written: the saved call's
    // notes are asked for once more and announced as the first time.
    void retryNotes();
    // The writing card's Stop: the notes being written are called off, the transcript stays, and
    // the call shows its notes as not written, with Try again.
    void stopWritingNotes();
    // Writes a stored call's notes again (the Calls page's Try again); `done` once they are saved.
    void writeNotesAgain(const std::filesystem::path& folder, std::function<void()> done);
    void saveNames(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder);
    void checkWord(const CallNotesLibrary::WordAnswer& answer, const std::filesystem::path& folder);
    // `takeKeyboard`: asked for from the keyboard, the window takes it once it shows.
    void openLiveWindow(bool takeKeyboard = false);
    LiveTranscriptWindowController* liveWindow() const { return liveWindow_.get(); }
    LiveTranscriptActions liveActions();
    // `notWritten`: the local model was asked and gave no notes; the glance says so.
    void recordingSaved(const MeetingRecord& record, const std::optional<MeetingNotes>& notes,
                        const std::filesystem::path& folder, bool notWritten = false);

    // The end of a call, its notes job and the removal of a dropped call.
    void finishCall(bool keeping, Done done);
    void writeNotes(const MeetingRecord& record, const std::filesystem::path& folder, bool announce,
                    std::function<void()> finished = {});
    void discardSoon(const std::filesystem::path& folder);
    void discard(const std::filesystem::path& folder);
    // Once a call's notes are saved (or the call dropped), the pages of code and tables that only
    // its work used (the recognisers', the voices', the languages') go, off the main thread.
    void letGoOfCallPages();
    // Cancels the job standing for a folder (notes being continued there).
    void cancelSummary(const std::filesystem::path& folder);
    bool keepForResume(const MeetingRecord& record, const std::filesystem::path& folder);
    // The folder kept for a call that did not come back is finished as the launch would have.
    void finishHeldForResume();
    bool hasSummary(const std::filesystem::path& folder) const { return summaries_.count(folder) > 0; }
    bool splittingVoices() const { return splittingVoices_; }
    // The removals that slept with the computer are set again for what is left of them.
    void rearmRemovals();
    // The usage value of a call's notes.
    static UsageEvent::NotesWritten notesWritten(CallNotesPanel::Ready ready,
                                                 const std::optional<MeetingNotesWriter>& writer);
    // Folder names from outside (a notice, a Calls tab row): none for an empty name, "." or "..",
    // or one holding "/" or NUL.
    static std::optional<std::string> safeFolderName(const std::string& name);

private:
    struct Job {
        bool cancelled = false;
        // Runs once this job's notes were saved, or failed to be.
        std::function<void()> finished;
        std::unique_ptr<IslandClock::Task> timer;
        std::optional<Date> due;
    };
    void afterSidesEnded(bool keeping, SidesEnded ended, Done done);
    void finishKept(MeetingRecord copy, Done done);
    void finishEnd(MeetingRecord copy, bool keeping, Done done);
    void notesWritten(const std::shared_ptr<Job>& job, const MeetingRecord& record, const std::filesystem::path& folder,
                      bool announce, std::optional<OngoingCall> call, Date started, WrittenNotes written);
    void armRemoval(const std::filesystem::path& folder, const std::shared_ptr<Job>& job, double seconds);
    void nameLiveCall(const std::vector<MeetingVoiceName>& names);
    std::optional<std::vector<MeetingVoiceName>> named(const std::filesystem::path& folder) const;
    std::filesystem::path folderNamed(const std::string& name) const;
    void writeLog(const std::string& line) const { log(line); }

    Writing writing_;
    std::shared_ptr<CallsPage> madeCallsPage_;
    std::shared_ptr<LiveTranscriptWindowController> liveWindow_;
    QPointer<RecordingImporter> importer_;
    std::map<std::filesystem::path, std::shared_ptr<Job>> summaries_;
    // The program's own pages as they were when the call began.
    std::shared_ptr<const ResidentPages> pagesBeforeCall_;
    bool splittingVoices_ = false;
    // The gallery's canned controllers.
public:
    // What a canned controller shows: the note-taking state, the call's record, written notes and
    // event, a recording being read, the two sides' start check, and the words each side is being
    // heard saying.
    struct Preview {
        MeetingNotesFlow flow{MeetingNotesFlow::shortestKept};
        std::optional<MeetingRecord> record;
        std::optional<MeetingNotes> notes;
        std::optional<MeetingEvent> event;
        std::optional<RecordingReading> reading;
        std::vector<CallLive::Hearing> hearing;
        std::optional<CallStartCheck> startCheck;
    };
    // A controller that looks like one in the given state and stays in it: it reads an in-memory
    // settings store and starts nothing, so no device, folder or timer is touched.
    explicit CallNotesController(Preview preview, QObject* parent = nullptr);
    // A fixed notes place for the offer line; only canned controllers have one.
    std::optional<NotesPlace> previewNotesPlace;

private:
    std::unique_ptr<DefaultsStore> previewDefaults_;

    // The audio sides of the call.
public:
    // Stops every side of the call being recorded: the microphone, the call tap, the speakers
    // and the mute watch stop, both tracks settle within 15 s, a kept call's voices are numbered
    // from the listener's report, and `done` gets what they leave (at once with nothing when no
    // sides are set up). Finishing reaches it through endSides.
    void stopSides(bool keeping, std::function<void(SidesStopped)> done);
    // What the audio sides are handed of the controller: its settings, clock and log, the call's
    // record and the observables they keep (health, mute, start check, voices being told apart).
    CallSidesHooks sidesHooks();
};

}  // namespace corvane
