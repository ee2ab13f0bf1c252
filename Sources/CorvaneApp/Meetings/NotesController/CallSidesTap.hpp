#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/CallChannelHealth.hpp"
#include "CallDetection/OngoingCall.hpp"
#include "CallWatch/CallTapWatch.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallAudioTap.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSideSound.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesHooks.hpp"

namespace corvane {

class CallSidesMicrophone;

// The other side of a call: the call application's own sound through its tap, tried every few
// seconds until it starts, feeding the other side's track once it does. The one-second watch keeps
// the tap going: started again while it stays quiet and the computer plays a voice, and replaced by
// everything the computer plays when that does not help. Main thread only. The tap is made once and
// reused by every call; each call gets a fresh input and track.
class CallSidesTap final : public QObject {
    Q_OBJECT
public:
    // Where the other side's track goes once it began, with the seconds from the record's start.
    using Began = std::function<void(CallTrack& track, double offset)>;
    // The hooks and services belong to the sides and outlive this object.
    CallSidesTap(const CallSidesHooks& hooks, const CallSidesServices& services, MakeCallTrack makeTrack, Began began);
    ~CallSidesTap() override;

    static constexpr double retryEvery = 3;
    static constexpr int64_t lastAttempt = 40;
    // The speakers count as playing a voice this long after the last one they heard.
    static constexpr double speakersSpeaking = 1.5;

    // A call: a fresh input for the other side, in `format`; the tap starts with start().
    void prepare(const OngoingCall& call, const AnalyzerFormat& format);
    // Starts the call application's tap, attempt `attempt` from 0; a tap that does not start is
    // tried again after `retryEvery` up to `lastAttempt`. A new start drops a pending retry.
    void start(const OngoingCall& call, const CallSpeech& speech, int64_t attempt);

    // The one-second watch of the call's tap, against what `microphone`'s speakers' tap hears.
    void watch(const OngoingCall& call, Date now, CallSidesMicrophone& microphone);
    void settleWhenQuiet(Date now);
    // The other side as the one-second watch counts it: before the tap first starts, it counts
    // from the first try.
    CallChannelHealth::Side health(const CallInput::Reading& reading, std::optional<Date> spoken) const;

    // What a stop takes over from the call: the tap stops, a retry is dropped and the input closes;
    // the track goes to the caller, which lets it settle.
    struct LetGo {
        std::unique_ptr<CallInput> input;
        std::unique_ptr<CallTrack> track;
    };
    LetGo letGo();

    // The process questions over the sound server's playing streams.
    static bool isPlaying(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp);
    static bool othersPlaying(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp,
                              pid_t ownPid);
    static std::string playing(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp);

    CallInput* input() const { return side_.input.get(); }
    CallInput::Reading reading() const { return side_.reading(); }
    CallTrack* track() const { return side_.track.get(); }
    bool retrying() const { return retry_ != nullptr; }
    const std::optional<CallTapWatch>& tapWatch() const { return watch_; }
    // The loudest of the tap's lanes, while a tap was made and the speakers do not stand in.
    std::optional<float> peak() const;

private:
    void log(const std::string& line) const { hooks_.log(line); }
    std::vector<CallAudioProcess> processesOf(const std::string& appId) const;
    void heard(const OngoingCall& call, const CallSpeech& speech, int64_t attempt,
               const std::vector<CallAudioProcess>& processes, std::vector<CallAudioTap::Heard> heard);
    void restart(const OngoingCall& call, Date now);
    std::string playingNow(const std::string& appId) const;

    const CallSidesHooks& hooks_;
    const CallSidesServices& services_;
    MakeCallTrack makeTrack_;
    Began began_;

    std::unique_ptr<CallAudioTap> tap_;
    uint64_t run_ = 0;  // each start of the call's tap and each stop count one

    // Of the call being recorded.
    std::optional<AnalyzerFormat> format_;
    CallSideSound side_;
    std::optional<Date> askedSince_;  // the first try of the call tap
    std::optional<Date> startedAt_;
    std::optional<CallTapWatch> watch_;
    std::unique_ptr<IslandClock::Task> retry_;
};

}  // namespace corvane
