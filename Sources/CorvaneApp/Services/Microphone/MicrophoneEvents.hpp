#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What the microphone's capture writes to its log, from its start to its settling after a stop.
enum class MicrophoneEvent {
    raisedException,            // a step of the start threw, with the step's name and its message
    retrying,                   // the first start failed; a fresh engine tries once more
    tapFormat,                  // the formats the tap and the hardware give, and the device
    startAbandoned,             // a start gave up, and why
    stopped,                    // the microphone was stopped
    changedMidHoldKeptRunning,  // the audio setup changed during a take, which goes on
    changedMidHoldStopped,      // … and stopped the engine, which is replaced after the take
    changedIdleReplaced,        // the audio setup changed between takes: the engine is replaced
    settledFirstBuffer,         // a stop waited for the first buffer, this many ms after the start
    settledAtCeiling,           // a stop waited to its ceiling without a buffer
};

// The one place that words the microphone's log lines.
inline constexpr std::array kMicrophoneEventTexts{
    LogEventText{MicrophoneEvent::raisedException, "  {} raised exception: {}"},
    LogEventText{MicrophoneEvent::retrying, "  retrying once with a fresh engine"},
    LogEventText{MicrophoneEvent::tapFormat, "  tap format {}Hz {}ch hardware {}Hz {}ch device={}"},
    LogEventText{MicrophoneEvent::startAbandoned, "  start abandoned — {}"},
    LogEventText{MicrophoneEvent::stopped, "  microphone stopped"},
    LogEventText{MicrophoneEvent::changedMidHoldKeptRunning,
                 "audio configuration changed mid-hold; the engine kept running"},
    LogEventText{MicrophoneEvent::changedMidHoldStopped,
                 "audio configuration changed mid-hold and stopped the engine — replacing it after the hold"},
    LogEventText{MicrophoneEvent::changedIdleReplaced, "audio configuration changed — replacing the idle engine"},
    LogEventText{MicrophoneEvent::settledFirstBuffer,
                 "  waited for the microphone to settle — {} ms after start, first buffer in"},
    LogEventText{MicrophoneEvent::settledAtCeiling,
                 "  waited for the microphone to settle — {} ms after start, no buffer by the ceiling"},
};

constexpr const auto& logEventTexts(MicrophoneEvent) { return kMicrophoneEventTexts; }

}  // namespace corvane
