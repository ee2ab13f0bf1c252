#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CallWatch/MuteTimeline.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "Foundation/Clock.hpp"

namespace corvane {

class AudioWorker;

// The times the person was muted in the call, and the person's sound silenced for them: each
// buffer is held a second after it arrived and judged when it leaves, so a mute the watcher reads
// up to a second late still silences what was said. Shared by the main thread, the watcher's
// loops, the gating thread and the side input's muted test.
class CallMuteGate {
public:
    static constexpr double kHold = 1.0;  // s
    // How much later than its hold a held buffer leaves when no sound comes after it.
    static constexpr double kLateRelease = 0.25;  // s

    explicit CallMuteGate(std::shared_ptr<Clock> clock);
    ~CallMuteGate();  // stops the gating threads; each finishes its stream
    CallMuteGate(const CallMuteGate&) = delete;
    CallMuteGate& operator=(const CallMuteGate&) = delete;

    // The mute button's reading at `at` (none: no verdict), forgetting what ended before `forgetBefore`.
    void observeButton(std::optional<bool> muted, Date at, Date forgetBefore);
    // Whether the call application stayed off the microphone (true counts as muted).
    void observeOffMicrophone(bool off, Date at, Date forgetBefore);
    MuteTimeline timeline() const;
    MuteTimeline offMicrophone() const;
    // Muted by the button, else off the microphone; the two locks are never held together.
    bool isMuted(Date at) const;

    // The person's stream gated: what arrives is passed on a second later, as zeros of the same
    // length and start when the person was muted at its arrival (a copy: the buffer itself is
    // shared with every other reader). Cancelling the returned stream ends the gating and cancels
    // `source`; the end of `source` releases every held buffer and finishes the returned stream.
    AnalyzerStream silencing(AnalyzerStream source);
    // Whether the watcher cannot read the call application's mute control (no control found, or
    // no accessibility bus): what the person says while muted there is written down.
    void setButtonUnseen(bool unseen) { buttonUnseen_.store(unseen); }
    bool buttonUnseen() const { return buttonUnseen_.load(); }
    // Inputs taken in and stamped so far, over every gating thread (for the diagnostics and tests).
    int64_t arrivals() const { return arrivals_.load(); }

private:
    void gate(AudioWorker& self, const AnalyzerStream& source, const AnalyzerStream& output);
    AnalyzerInput judged(const AnalyzerInput& input, Date heard) const;

    std::shared_ptr<Clock> clock_;
    mutable std::mutex timelineLock_;
    MuteTimeline timeline_;
    mutable std::mutex offMicrophoneLock_;
    MuteTimeline offMicrophone_;
    std::atomic<int64_t> arrivals_{0};
    std::atomic<bool> buttonUnseen_{false};
    std::mutex workersLock_;
    std::vector<std::shared_ptr<AudioWorker>> workers_;
};

}  // namespace corvane
