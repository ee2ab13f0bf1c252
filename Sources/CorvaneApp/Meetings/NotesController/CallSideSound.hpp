#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteGate.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"

namespace corvane {

// One side of the call as its track hears it: the input its sound comes through, the track that
// transcribes it, and when the side counts from. The microphone side and the call tap each keep one.
struct CallSideSound {
    // Stopping waits this long for a track to settle, and settling for quiet as long.
    static constexpr double trackLimit = 15;
    // A side whose input delivered nothing this long has lost its stream (ended, or gone with its
    // process or device): its track settles the words it was hearing. The mute gate's hold is over
    // by then, so the last of the person's sound has reached the track.
    static constexpr double quietAfter = CallMuteGate::kHold + 1.0;

    std::unique_ptr<CallInput> input;
    std::unique_ptr<CallTrack> track;
    // Since when the side's input is counted.
    std::optional<Date> since;
    // The last buffer of the input when its track was last settled for quiet: the next quiet spell
    // needs input after it.
    std::optional<Date> settledAt;

    CallInput::Reading reading() const { return input ? input->reading() : CallInput::Reading{}; }
    // The form a side's input delivers for a track of `format`.
    static AnalyzerFormat formatOf(const SpeechFormat& format);
    // Settles the track's words once the input has been quiet for `quietAfter`, saying so in `log`.
    void settleWhenQuiet(Date now, const std::function<void(const std::string&)>& log);
};

// Runs `work`, which waits for the sound server, on the shared pool (in place when `inPlace`) and
// hands its value to `done` on the main thread.
template <class Work, class Done>
void offSoundServer(bool inPlace, Work work, Done done) {
    if (inPlace) return done(work());
    BlockingWork::run(nullptr, std::move(work), std::move(done));
}

}  // namespace corvane
