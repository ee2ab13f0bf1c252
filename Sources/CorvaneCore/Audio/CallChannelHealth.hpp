#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "Foundation/Date.hpp"

namespace corvane {

// Whether the two channels of a recorded call deliver sound: the person's microphone (yours) and
// the call application's tap (theirs). Plain value: the caller passes the readings and the time.
struct CallChannelHealth {
    // One channel as the caller reads it for one evaluation.
    struct Side {
        std::optional<Date> since;       // when listening to the channel began
        std::optional<Date> lastInput;   // the last moment the channel delivered input
        std::optional<Date> lastSpeech;  // the last moment speech-level sound was heard
        bool heardAnything = false;      // a buffer above zero has arrived since `since`
        // The channel's source was reached: false while the call tap cannot start at all (the
        // call program plays nothing to tap), which is missing sound but no refusal.
        bool reached = true;

        bool operator==(const Side&) const = default;
    };

    bool yoursMissing = false;      // the microphone is silent while the other side talks
    bool theirsMissing = false;     // the call tap is silent while the person talks
    bool theirsNotAllowed = false;  // the call tap has delivered only digital silence for too long
    // The call application's mute control cannot be read: the person's side is written down even
    // while muted there. Set by the caller, which knows the mute watch; the updates keep it.
    bool muteUnseen = false;

    static constexpr double quietLimit = 3;        // s
    static constexpr double permissionLimit = 45;  // s
    static constexpr float speechLevel = 0.01f;    // linear RMS, −40 dBFS
    static constexpr double roomLimit = 10;        // s

    // A call: the first two flags change only on a clear signal, so one quiet second of the other
    // side does not clear a notice that is still true.
    void update(const Side& yours, const Side& theirs, bool youAreMuted, Date now);
    // A meeting in the room: only the microphone side exists.
    void update(const Side& room, Date now);

    static bool isMissing(const Side& side, Date now);
    // The microphone side's `lastInput`: quiet buffers count only once this stream has delivered
    // real sound.
    static std::optional<Date> microphoneInput(std::optional<Date> lastBuffer, std::optional<Date> lastSound,
                                               std::optional<Date> streamStartedAt);
    static bool isSpeech(float level) { return level >= speechLevel; }
    // Root mean square of one buffer, 0 for an empty one. Runs on the audio thread for every
    // buffer: one pass, no allocation, summed in 32-bit float; 16-bit samples are divided by 32767.
    static float level(std::span<const float> samples);
    static float level(std::span<const int16_t> samples);
    // The same over `frames` frames of interleaved samples, `stride` values apart (the first channel).
    static float level(const float* samples, size_t frames, size_t stride);
    static float level(const int16_t* samples, size_t frames, size_t stride);

    bool operator==(const CallChannelHealth&) const = default;
};

// When to start a stalled microphone stream again, waiting twice as long after each attempt.
struct MicRestart {
    static constexpr double stallLimit = 2;    // s
    static constexpr double firstWait = 2;     // s
    static constexpr double longestWait = 30;  // s

    std::optional<Date> lastTry;
    double wait = firstWait;

    // `startedAt`: the current stream's start; `lastInput`: the microphone's last buffer time;
    // `deviceChanged`: the default input is no longer the one the stream was started on.
    // True when the caller is to start the microphone again now.
    bool shouldRestart(Date now, std::optional<Date> startedAt, std::optional<Date> lastInput, bool deviceChanged);

    bool operator==(const MicRestart&) const = default;
};

}  // namespace corvane
