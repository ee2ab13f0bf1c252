#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

namespace corvane::test {

// What one long stream cost the diarizer: what its front end kept at most, how its speaker cache
// behaved, the frames it answered and, when the run was timed, the processor time of its calls.
// The tests check the bounds and the counts; scripts/bench-diarizer checks the processor share.
struct DiarizerCost {
    double audioSeconds = 0;
    std::optional<double> processorSeconds;  // only when asked to time the calls
    size_t mostSamples = 0;                  // the front end's retained samples
    size_t mostFrames = 0;                   // the front end's cached mel frames
    bool cacheFilled = false;
    int64_t cacheDropsAfterFilling = 0;
    int64_t frames = 0;
    // The bounds the front end promises for the stream's preset.
    size_t windowSamples = 0;
    size_t windowFrames = 0;
    int64_t expectedFrames = 0;

    double processorShare() const { return processorSeconds ? *processorSeconds / audioSeconds : 0; }
};

// Bursts of two buzzing "voices" and silence (three seconds of one, one of silence, three of the
// other, one of silence) for `seconds`, fed in 100 ms pieces as the voices listener does, heard by
// the built-in voice embedder.
DiarizerCost buzzingVoices(int64_t seconds, bool timed);

}  // namespace corvane::test
