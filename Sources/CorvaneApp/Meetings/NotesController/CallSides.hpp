#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/CallChannelHealth.hpp"
#include "CallWatch/CallTapScope.hpp"
#include "CallWatch/CallTapWatch.hpp"
#include "CallWatch/CallVoices.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallAudioTap.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteGate.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteWatcher.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakerEcho.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakersTap.hpp"
#include "CorvaneApp/Meetings/CallSpeech/SpeechSetup.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceListener.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Services/Microphone/AudioCapture.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Platform/KeepAwakeHolds/KeepAwakeHolds.hpp"

namespace corvane {

// What the audio sides are handed of the notes controller: its settings and clock, its log, the
// call's record and what they report back (lines heard, health, mute, start check, whether the
// voices are being told apart). The controller makes them (CallNotesController::sidesHooks());
// an absent callback answers nothing and an absent reference reads as empty.
struct CallSidesHooks {
    // The settings, read at each use; outlives the sides.
    DefaultsStore* defaults = nullptr;
    // Time and timers; none runs the sides' timers on Qt's own.
    IslandClock* clock = nullptr;
    std::function<void(const std::string&)> log;
    std::function<Date()> now;
    // Whether notes are being taken now.
    std::function<bool()> recording;
    // Whether a moment of the call lies in one of its pauses.
    std::function<bool(Date)> wasPaused;
    // The words each side's track has given so far.
    std::function<int64_t(MeetingSpeaker)> wordsHeard;
    // The record of the call being taken, read in place; changed through setRecord.
    const std::optional<MeetingRecord>* record = nullptr;
    std::function<void(MeetingRecord)> setRecord;
    std::function<void()> saveSoon;
    // What the tracks hear: an event of one side's track, and the lines held back with the words
    // being heard now.
    std::function<void(const CallTrack::Event&, MeetingSpeaker)> heard;
    std::function<void(const std::vector<MeetingSegment>&, const std::string&, MeetingSpeaker)> hearing;
    // What the one-second watch keeps of the controller.
    const CallChannelHealth* health = nullptr;
    std::function<void(CallChannelHealth)> setHealth;
    std::function<void(bool)> setMuted;
    const std::optional<CallStartCheck>* startCheck = nullptr;
    std::function<void(CallStartCheck)> setStartCheck;
    std::function<void(bool)> setSplittingVoices;
};

// The audio of the call being written down, for the notes controller: the person's microphone
// through the echo removal and the mute gate, the call application's own sound through its tap,
// and in the room the microphone as the other side, each side feeding a live transcription track
// whose lines go to the controller's heard()/hearing(). It keeps the computer awake while a room
// meeting is recorded, keeps both sides alive in the one-second watch, and tells the voices of the
// other side apart every few seconds. Main thread only. The devices, microphone, taps and mute
// watcher are made once and reused by every call; each call gets fresh inputs and tracks.
class CallSides final : public QObject {
    Q_OBJECT
public:
    using Hooks = CallSidesHooks;
    struct Services {
        AudioDevices* devices = nullptr;
        // The engine each track's listeners run on.
        std::shared_ptr<SpeechEngine> engine;
        // The microphone's engine; none is the sound server's.
        AudioCapture::MakeEngine makeMicrophone;
        // The sides' inputs keep their moments on this clock; it reads the same dates as the
        // controller's clock.
        std::shared_ptr<Clock> audioClock;
        // The streams of a call application, whether they sound now or not.
        std::function<std::vector<CallAudioProcess>(const std::string& appId)> audioProcesses;
        // The keep-awake hold of a room meeting.
        KeepAwakeHolds holds;
        // The mute watcher of the call application, given where its lines go (the meetings log,
        // written from the watcher's own threads); none watches no mute.
        std::function<std::unique_ptr<CallMuteWatcher>(CallMuteWatcher::Log)> makeMute;
        // How the voices listener reads the other side; none is the standard one.
        std::function<std::unique_ptr<CallVoiceListener>(double offset)> makeListener;
        // Our own application id, whose streams are never the call's.
        std::optional<std::string> ownAppId;
        pid_t ownPid = 0;
        // Tells the languages of the tracks' texts.
        TextLanguageReader reader;
        // The microphone's start waits for the sound server, so it runs on the shared pool and its
        // outcome comes back to the main thread; a scripted engine that never waits may start in
        // place instead.
        bool microphoneStartsInPlace = false;
        // The same for the call's and the speakers' taps, whose starts wait for the server too.
        bool tapsStartInPlace = false;
    };

    static constexpr double retryEvery = 3;
    static constexpr int64_t lastAttempt = 40;
    static constexpr double lineEvery = 60;
    static constexpr double voicesEvery = 4;
    static constexpr double trackLimit = 15;
    static constexpr double speakersSpeaking = 1.5;
    // A side whose input delivered nothing this long has lost its stream (ended, or gone with its
    // process or device): its track settles the words it was hearing. The mute gate's hold is over
    // by then, so the last of the person's sound has reached the track.
    static constexpr double quietAfter = CallMuteGate::kHold + 1.0;
    static constexpr size_t knownWordsKept = 100;
    static constexpr const char* awakeName = "Corvane — taking notes of a meeting";

    CallSides(Hooks hooks, Services services, QObject* parent = nullptr);
    ~CallSides() override;

    // The controller's seam over this object.
    CallNotesController::Sides sides();

    // A meeting in the room: the microphone transcribed as the other side, the computer held awake.
    void room(const CallSpeech& speech, double offset);
    // A call: the microphone cleaned of the speakers' echo and gated while muted, then the call
    // application's own sound once its tap starts; `done` when both are under way.
    void call(const OngoingCall& call, const CallSpeech& speech, double offset, CallNotesController::Done done);
    // Everything that captured the call stops and both tracks settle within the track limit; the
    // languages, the other side's timed words and, for a kept call, the voices listener's report
    // come to `done` on the main thread.
    void stop(bool keeping, std::function<void(CallNotesController::SidesStopped)> done);
    // The one-second watch: keeps the microphone and the call tap going, writes the echo and sides
    // lines once a minute, and keeps the health, mute flag and start check of the controller.
    CallNotesController::Spoken look(const OngoingCall& call, Date now);

    // The four starters.
    void startMicrophone(CallInput& into, const AnalyzerFormat& format);
    void stopMicrophone();
    bool microphoneStarting() const { return micStarting_; }
    void startThem(const OngoingCall& call, const CallSpeech& speech, int64_t attempt);
    SpeakerEcho* startEchoRemoval();
    void holdAwake();

    // Voices while recording.
    void listenForVoices(CallTrack& track, double offset);
    void numberVoicesSoFar();
    void stopTellingVoicesApart();
    // The final numbering of a kept call's record from the listener's report, with its log line.
    void numberVoices(const CallVoiceListener::Report& report, const std::vector<CallLanguageFollow::Timed>& words);
    // A listener that did not report within the track limit: the record is numbered from the last
    // spans it gave while recording, through the time they reached.
    void numberVoicesFromSoFar(const std::vector<CallLanguageFollow::Timed>& words);
    // The log line of a final numbering.
    static std::string voicesLine(const CallVoices::Outcome& outcome, const CallVoiceListener::Report& report,
                                  int thermal);

    // Whether "meetings.echoRemoval" leaves echo removal on: only a stored false turns it off.
    static bool echoRemovalOn(const DefaultsStore& settings);
    // The known words handed to the tracks: "meetings.knownWords", at most the first hundred.
    static std::vector<std::string> knownWords(const DefaultsStore& settings);
    // The process questions over the sound server's playing streams.
    static bool isPlaying(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp);
    static bool othersPlaying(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp,
                              pid_t ownPid);
    static std::string playing(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp);
    // "Ns ago", or "never".
    static std::string ago(std::optional<Date> moment, Date now);
    // The echo line of a report, with the speakers tap's figures when it runs.
    static std::string echoLine(const echo::EchoRemover::Report& report, std::optional<std::pair<uint64_t, float>> tap,
                                const std::optional<std::string>& notCleaned);
    // The hottest thermal zone below `root` against its trips, 0 to 3.
    static int thermalState(const std::filesystem::path& root = "/sys/class/thermal");

    // Read back by the tests.
    const std::optional<std::string>& micDevice() const { return micDevice_; }
    const std::optional<Date>& micStartedAt() const { return micStartedAt_; }
    bool hasMine() const { return mine_ != nullptr; }
    bool hasTheirs() const { return theirs_ != nullptr; }
    CallTrack* me() const { return me_.get(); }
    CallTrack* them() const { return them_.get(); }
    bool retrying() const { return themRetry_ != nullptr; }
    bool awake() const { return awake_.has_value(); }
    bool splittingVoices() const { return splittingVoices_; }
    bool listening() const { return voices_ != nullptr; }
    const std::optional<CallTapWatch>& tapWatch() const { return tapWatch_; }
    CallInput* mine() const { return mine_.get(); }
    CallInput* theirs() const { return theirs_.get(); }
    CallMuteGate* gate() const { return gate_.get(); }

private:
    void log(const std::string& line) const;
    Date now() const;
    bool recording() const { return hooks_.recording && hooks_.recording(); }
    const std::optional<MeetingRecord>& record() const;
    void setSplittingVoices(bool splitting);
    std::unique_ptr<CallTrack> makeTrack(MeetingSpeaker speaker, const CallSpeech& speech);
    void keepMicrophoneGoing(Date now);
    void watchCallTap(const OngoingCall& call, Date now);
    void restartCallTap(const OngoingCall& call, Date now);
    // Opens the speakers' tap for `echo` away from the main thread; a refusal is logged after
    // `failed`. A later start or stop drops an opening still on its way.
    void startSpeakers(SpeakerEcho& echo, const std::string& failed);
    void stopSpeakers();
    void tapHeard(const OngoingCall& call, const CallSpeech& speech, int64_t attempt,
                  const std::vector<CallAudioProcess>& processes, std::vector<CallAudioTap::Heard> heard);
    // Runs `work`, which waits for the sound server, on the pool (in place when the services say
    // so) and hands its value to `done` on the main thread.
    template <class Work, class Done>
    void offSoundServer(Work work, Done done);
    void settleQuietSides(Date now);
    void settleWhenQuiet(const CallInput* input, CallTrack* track, std::optional<Date>& settledAt, Date now);
    std::string sidesLine(Date now) const;
    void checkStart(const OngoingCall& call, const CallInput::Reading& yours, const CallInput::Reading& theirs,
                    const CallChannelHealth& health, Date now);
    std::optional<Date> spoken(std::optional<Date> at) const;
    std::string playingNow(const std::string& appId) const;
    void armVoicesLook();
    // Runs `then` after `seconds` on the controller's clock (Qt's timer without one) unless the
    // returned task goes first.
    std::unique_ptr<IslandClock::Task> after(double seconds, std::function<void()> then);
    void whenVoicesAnswer(std::shared_ptr<std::future<std::optional<CallVoiceListener::SoFar>>> answer,
                          std::function<void(std::optional<CallVoiceListener::SoFar>)> then);
    // Stopping: the call's parts taken over and its captures stopped; once both tracks settled, the
    // speakers, echo removal and mute watch end; then what the sides leave is handed on.
    struct Stopping;
    std::shared_ptr<Stopping> letGo(bool keeping, std::function<void(CallNotesController::SidesStopped)> done);
    void endCaptures(const Stopping& stopping);
    static void handOver(QPointer<CallSides> self, const std::shared_ptr<Stopping>& stopping);

    Hooks hooks_;
    Services services_;

    // Kept for the life of the object; each start of the microphone makes a fresh capture.
    std::shared_ptr<AudioCapture> mic_;
    // Counts the microphone's starts and stops: a start that comes back after a newer start or a
    // stop is let go.
    uint64_t micRun_ = 0;
    uint64_t themRun_ = 0;      // each start of the call's tap and each stop count one
    uint64_t speakersRun_ = 0;  // the same for the speakers' tap
    uint64_t micStartingRun_ = 0;
    bool micStarting_ = false;
    bool micWanted_ = false;
    std::unique_ptr<CallAudioTap> tap_;
    std::unique_ptr<SpeakersTap> speakers_;
    std::unique_ptr<CallMuteWatcher> mute_;

    // Of the call being recorded.
    std::optional<std::string> micDevice_;
    std::optional<Date> micStartedAt_;
    std::optional<AnalyzerFormat> micFormat_;
    std::optional<AnalyzerFormat> theirFormat_;
    std::optional<CallSpeech> speech_;
    MicRestart micRestart_;
    std::unique_ptr<CallInput> mine_;
    std::unique_ptr<CallInput> theirs_;
    std::optional<Date> mineSince_;
    std::optional<Date> theirsSince_;
    std::optional<Date> theirsAskedSince_;  // the first try of the call tap
    std::optional<Date> callTapStartedAt_;
    // The last buffer of each input when its track was last settled for quiet: the next quiet
    // spell needs input after it.
    std::optional<Date> mineSettledAt_;
    std::optional<Date> theirsSettledAt_;
    std::unique_ptr<CallTrack> me_;
    std::unique_ptr<CallTrack> them_;
    std::unique_ptr<SpeakerEcho> echo_;
    std::optional<Date> echoLoggedAt_;
    std::optional<Date> sidesLoggedAt_;
    std::optional<CallTapWatch> tapWatch_;
    std::shared_ptr<CallMuteGate> gate_;
    std::unique_ptr<IslandClock::Task> themRetry_;
    std::optional<uint32_t> awake_;

    std::unique_ptr<CallVoiceListener> voices_;
    double voicesFrom_ = 0;
    double voicesThrough_ = 0;
    CallVoices::Numbering voicesNumbering_;
    // The listener's last answer while recording: what a report that never comes is made up from.
    std::optional<CallVoiceListener::SoFar> voicesSoFar_;
    std::unique_ptr<IslandClock> ownClock_;
    std::unique_ptr<IslandClock::Task> voicesLooking_;
    bool voicesAsking_ = false;
    bool splittingVoices_ = false;
};

template <class Work, class Done>
void CallSides::offSoundServer(Work work, Done done) {
    if (services_.tapsStartInPlace) return done(work());
    BlockingWork::run(nullptr, std::move(work), std::move(done));
}

}  // namespace corvane
