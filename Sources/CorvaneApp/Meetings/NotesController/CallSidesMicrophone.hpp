#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Audio/CallChannelHealth.hpp"
#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteGate.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteWatcher.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakerEcho.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakersTap.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSideSound.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesEvents.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesHooks.hpp"
#include "CorvaneApp/Services/Microphone/AudioCapture.hpp"

namespace corvane {

// The person's side of the call: the computer's microphone, cleaned of the speakers' echo (through
// the speakers' tap) and gated while the call application is muted, feeding the person's track; in
// the room the microphone feeds the other side's track, neither cleaned nor gated. It keeps the
// microphone going in the one-second watch and writes the echo lines. Main thread only. The
// microphone, the speakers' tap and the mute watcher are made once and reused by every call; each
// call gets a fresh input and track.
class CallSidesMicrophone final : public QObject {
    Q_OBJECT
public:
    // The hooks and services belong to the sides and outlive this object.
    CallSidesMicrophone(const CallSidesHooks& hooks, const CallSidesServices& services, MakeCallTrack makeTrack);
    ~CallSidesMicrophone() override;

    static constexpr double lineEvery = 60;
    // The microphone's buffers, in seconds: each one wakes every stage of the side (the input, the
    // echo removal, the mute gate, the track and its recogniser), and the notes need no quicker
    // words than a few tenths of a second. The mute gate holds the sound a second, and the echo
    // removal waits 0.6 s for the speakers' sound, both longer than a piece.
    static constexpr double microphonePiece = 0.4;

    // A meeting in the room: the microphone transcribed as the other side; its track is returned.
    CallTrack& room(const CallSpeech& speech, double offset);
    // A call: the mute watch starts and the microphone, cleaned of the speakers' echo then gated
    // while muted, is transcribed as the person.
    void call(const OngoingCall& call, const CallSpeech& speech, double offset);

    // Starts the computer's microphone into `into`; a start still waiting for the sound server is
    // not joined by another.
    void start(CallInput& into, const AnalyzerFormat& format);
    void stop();
    bool starting() const { return starting_; }
    // The echo removal of a call, with the speakers' tap as its reference; none when the settings
    // turn it off.
    SpeakerEcho* startEchoRemoval();
    // The speakers' tap of the call's echo removal opens again.
    void restartSpeakers();

    // The one-second watch: the microphone starts again when the device changed or no sound comes
    // through, and the echo lines come once a minute.
    void look(Date now);
    void settleWhenQuiet(Date now);
    // Whether the call application's mute silences the person at `now`, and whether its mute
    // button could not be seen; both false without a mute watcher.
    bool muted(Date now) const;
    bool muteUnseen() const;
    // The person's side as the one-second watch counts it.
    CallChannelHealth::Side health(const CallInput::Reading& reading, std::optional<Date> spoken) const;

    // What a stop takes over from the call: the microphone stops and its input closes; its track
    // and echo removal go to the caller, which lets them settle.
    struct LetGo {
        std::unique_ptr<CallInput> input;
        std::unique_ptr<CallTrack> track;
        std::unique_ptr<SpeakerEcho> echo;
    };
    LetGo letGo();
    // Once the tracks settled: the speakers' tap ends, the echo lines of `echo` are written and the
    // mute watch stops.
    void ended(const SpeakerEcho* echo);

    // Whether "meetings.echoRemoval" leaves echo removal on: only a stored false turns it off.
    static bool echoRemovalOn(const DefaultsStore& settings);
    // The echo line of a report, with the speakers tap's figures when it runs.
    static std::string echoLine(const echo::EchoRemover::Report& report, std::optional<std::pair<uint64_t, float>> tap,
                                const std::optional<std::string>& notCleaned);

    const std::optional<std::string>& device() const { return device_; }
    const std::optional<Date>& startedAt() const { return startedAt_; }
    CallInput* input() const { return side_.input.get(); }
    CallInput::Reading reading() const { return side_.reading(); }
    CallTrack* track() const { return side_.track.get(); }
    CallMuteGate* gate() const { return gate_.get(); }
    // The speakers' tap, once a call's echo removal made it.
    SpeakersTap* speakers() const { return speakers_.get(); }

private:
    void log(const std::string& line) const { hooks_.log(line); }
    // A fresh input for the call, the microphone started into it.
    void startInput(CallInput::MutedTest isMuted, const AnalyzerFormat& format);
    void logEcho(const SpeakerEcho& echo);
    // Opens the speakers' tap for `echo` away from the main thread; a refusal is logged after
    // `failed`. A later start or stop drops an opening still on its way.
    void startSpeakers(SpeakerEcho& echo, CallSidesEvent failed);
    void stopSpeakers();

    const CallSidesHooks& hooks_;
    const CallSidesServices& services_;
    MakeCallTrack makeTrack_;

    // Kept for the life of the object; each start of the microphone makes a fresh capture.
    std::shared_ptr<AudioCapture> capture_;
    // Counts the microphone's starts and stops: a start that comes back after a newer start or a
    // stop is let go.
    uint64_t run_ = 0;
    uint64_t startingRun_ = 0;
    bool starting_ = false;
    bool wanted_ = false;
    uint64_t speakersRun_ = 0;  // the same for the speakers' tap
    std::unique_ptr<SpeakersTap> speakers_;
    std::unique_ptr<CallMuteWatcher> mute_;

    // Of the call being recorded.
    std::optional<std::string> device_;
    std::optional<Date> startedAt_;
    std::optional<AnalyzerFormat> format_;
    MicRestart restart_;
    CallSideSound side_;
    std::unique_ptr<SpeakerEcho> echo_;
    std::optional<Date> echoLoggedAt_;
    std::shared_ptr<CallMuteGate> gate_;
};

}  // namespace corvane
