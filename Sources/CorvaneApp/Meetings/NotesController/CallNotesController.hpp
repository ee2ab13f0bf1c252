#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Audio/CallChannelHealth.hpp"
#include "CallNotes/NotesPlace.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEnding.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesFlowDriver.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesIslandFace.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesLaunchCleanUp.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesPageLinks.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesRecordKeeper.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesServices.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesTimers.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"

namespace corvane {

class CallNotesLive;
class DefaultsStore;
class RecentCalls;
struct CallSidesHooks;

// The one controller of call notes, on the main thread for the life of the process. Every call
// change, press and timer is an event of the flow, applied by the flow driver; the controller
// carries out its effects in order on the driver's chain. Its parts do their own work: the record
// keeper, the ending, the island face, the timers, the page links and the launch clean-up. Each
// observable has its own signal, emitted only on a real change.
class CallNotesController final : public QObject {
    Q_OBJECT
public:
    using Services = CallNotesServices;
    using Done = CallNotesServices::Done;
    using SidesStopped = CallNotesServices::SidesStopped;
    using Spoken = CallNotesServices::Spoken;
    using Sides = CallNotesServices::Sides;
    using Steps = CallNotesServices::Steps;
    using UserInfo = CallNotesServices::UserInfo;
    using Links = CallNotesLinks;
    using SidesEnded = CallNotesLinks::SidesEnded;
    using Writing = CallNotesWriting;
    using Preview = CallNotesPreview;

    explicit CallNotesController(Services services, QObject* parent = nullptr);
    // A controller that looks like one in the given state and stays in it: it reads an in-memory
    // settings store and starts nothing, so no device, folder or timer is touched.
    explicit CallNotesController(Preview preview, QObject* parent = nullptr);
    ~CallNotesController() override;

    Links links;
    // A fixed notes place for the offer line; only canned controllers have one.
    std::optional<NotesPlace> previewNotesPlace;

    // The launch step: the switch watch, then the clean-up of calls an earlier run left unfinished.
    void start();
    // Every started, ended or resumed call of the call monitor; the one way an event reaches the flow.
    void callChanged(const CallDetector::Change& change);
    void send(const MeetingNotesFlow::Event& event);
    void stop();
    // The take-notes button (notes of the offered call, a stop, or by hand); the countdown's skip.
    void pressHandButton();
    void takeNotesByHand();
    void skipCountdown();
    // Online notes written again later; `replaced` is false when this computer's notes were kept too.
    void notesRedone(const std::filesystem::path& folder, const MeetingNotes& notes, bool replaced);
    // The computer's sleep and wake, and an application's quit, through the timers.
    void woke();
    void beforeSleep();
    void afterWake();
    void appQuit(const std::string& appId);

    // What the sides' tracks hear, handed to the record keeper.
    void heard(const CallTrack::Event& event, MeetingSpeaker side);
    void heard(const MeetingSegment& line);
    void hearing(const std::vector<MeetingSegment>& held, const std::string& text, MeetingSpeaker side);
    void saveSoon() { keeper_.saveSoon(); }
    void saveNow() { keeper_.saveNow(); }
    bool wasPaused(Date at) const { return keeper_.wasPaused(at); }
    bool isPaused() const { return flow().pausedSince().has_value(); }
    // The call monitor's call when it is of `appId`, else `fallback`.
    std::optional<OngoingCall> current(const std::optional<OngoingCall>& fallback, const std::string& appId) const;
    // The call recorded when started by hand or in the room, and how calls are named.
    std::optional<OngoingCall> inPersonCall() const;
    std::string callTitle(const OngoingCall& call) const;
    std::string callName(const OngoingCall& call) const;
    std::optional<MeetingEvent> event(const OngoingCall& call) const;
    std::optional<std::string> readyTitle(const OngoingCall& call) const;

    // Observables, and the parts that keep the rest.
    const MeetingNotesFlow& flow() const { return driver_.flow(); }
    const CallChannelHealth& health() const { return health_; }
    // What the person is told when the chosen speech model could not hear the call; changes with health.
    const std::optional<std::string>& speechFallBack() const { return speechFallBack_; }
    const std::optional<CallStartCheck>& startCheck() const { return startCheck_; }
    const std::optional<MeetingEvent>& callEvent() const { return driver_.callEvent(); }
    int64_t jotCount() const { return jotCount_; }
    const std::optional<MeetingNotes>& readyNotes() const { return ending_.readyNotes(); }
    CallNotesPanel::Ready readyOutcome() const { return ending_.readyOutcome(); }
    const std::optional<std::string>& readyWaiting() const { return ending_.readyWaiting(); }
    bool readyRewriting() const { return ending_.readyRewriting(); }
    const MeetingNotesFlow::PillMark& pillMark() const { return face_.mark(); }
    bool isMuted() const { return isMuted_; }
    const std::optional<CallNotesGlance>& glance() const { return face_.glance(); }
    const std::optional<Date>& glanceAt() const { return face_.glanceAt(); }
    bool seenSwitch() const { return cleanUp_.seenSwitch(); }
    // The launch's clean-up is still reading, writing or handing over the calls it found.
    bool cleaningUp() const { return cleanUp_.sweeping(); }
    const CallNotesRecordKeeper& keeper() const { return keeper_; }
    CallNotesEnding& ending() { return ending_; }
    const std::optional<std::filesystem::path>& folder() const { return keeper_.folder(); }
    const std::optional<MeetingRecord>& record() const { return keeper_.record(); }
    const std::optional<OngoingCall>& eventCall() const { return driver_.eventCall(); }
    const std::optional<std::string>& stoppedBySleep() const { return timers_.stoppedBySleep(); }
    size_t chainLength() const { return driver_.chainLength(); }
    const MeetingStore& store() const { return keeper_.store(); }
    CallNotesLive& live() const { return keeper_.live(); }
    RecentCalls* recentCalls() const { return &keeper_.recentCalls(); }
    bool takingNotes() const { return flow().phase().is<MeetingNotesFlow::Phase::Recording>(); }
    std::optional<MeetingNotesFlow::HandButton> handButton() const { return flow().handButton(); }
    bool splittingVoices() const { return splittingVoices_; }
    // What the ending writes with, set by the shell before the first call ends.
    void setWriting(Writing writing) { ending_.setWriting(std::move(writing)); }
    const Writing& writing() const { return ending_.writing(); }
    // The notes typed and the marks set in the call being taken.
    void jot(const std::string& text);
    bool mark();
    // The Calls page, the live window, the recordings read in and the notes cards' actions.
    CallNotesPageLinks& pages() { return pages_; }
    // Stops every side of the call; `done` gets what they leave. What the audio sides are handed.
    void stopSides(bool keeping, std::function<void(SidesStopped)> done);
    CallSidesHooks sidesHooks();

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
    void refreshViews();
    void log(const std::string& line) const;
    bool switchedOn() const { return cleanUp_.switchedOn(); }
    bool autoStart() const;
    Date now() const;
    OngoingCall current(const OngoingCall& call) const;
    void carryOut(const MeetingNotesFlow::Effect& effect);
    // A restart during a call: the folder an earlier run left is kept while the call may come back.
    bool keepForResume(const MeetingRecord& record, const std::filesystem::path& folder);
    void finishHeldForResume();
    void begin(const OngoingCall& call, bool continuing, Done done);
    void finish(bool keeping, Done done);
    void summarise(const MeetingRecord& record, const std::filesystem::path& folder, bool announce);
    void followPauseInRecord();
    void setRecord(std::optional<MeetingRecord> record) { keeper_.setRecord(std::move(record)); }
    void setJotCount(int64_t count);
    void setMuted(bool muted);
    void handStart(const OngoingCall& call, bool inPerson, Date at, std::optional<MeetingEvent> event);
    void speechFellBack(const std::string& reason);
    void clearSpeechFallBack();
    friend class CallNotesPageLinks;  // a part of the controller that reaches its parts directly

    Services services_;
    std::unique_ptr<DefaultsStore> previewDefaults_;
    CallNotesRecordKeeper keeper_;
    CallNotesFlowDriver driver_;
    CallNotesIslandFace face_;
    CallNotesEnding ending_;
    CallNotesTimers timers_;
    CallNotesLaunchCleanUp cleanUp_;
    // What the audio sides keep of the call, and the notes typed in it.
    CallChannelHealth health_;
    std::optional<std::string> speechFallBack_;
    std::optional<CallStartCheck> startCheck_;
    bool isMuted_ = false;
    bool splittingVoices_ = false;
    int64_t jotCount_ = 0;
    // An unfinished call's folder kept open at launch for the call, and the wait for it.
    std::optional<std::filesystem::path> heldForResume_;
    std::unique_ptr<IslandClock::Task> resumeWait_;
    CallNotesPageLinks pages_;
};

}  // namespace corvane
