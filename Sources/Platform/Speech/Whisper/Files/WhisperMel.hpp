#pragma once

#include <span>
#include <vector>

#include "Platform/AudioFeatures/LogMelFrontEnd.hpp"

namespace corvane {

// The log-mel spectrogram Whisper was trained on: 16 kHz audio padded with silence to 30 s, a
// 400-sample Hann-windowed transform every 160 samples (10 ms a frame), the power through Slaney's
// mel filters with area normalisation, log10, clamped at 8 below the loudest value and scaled as
// (x + 4) / 4. The front end is the shared one (AudioFeatures) in these settings; the clamp and the
// scale over the whole spectrogram are Whisper's own.
class WhisperMel {
public:
    static constexpr int kRate = 16000;
    static constexpr int kFftSize = 400;
    static constexpr int kHop = 160;
    static constexpr int kFramesPer30s = 3000;

    explicit WhisperMel(int bins = 80);

    int bins() const { return frontEnd_.settings().bands; }
    // The filter of one mel band over the transform's 201 frequency bins.
    std::span<const float> filter(int band) const;
    // The first `frames` frames (at most 3000) of the spectrogram of `samples` (at most 30 s),
    // band by band: value [band * frames + frame]. Frames past the audio hear the padding.
    std::vector<float> compute(std::span<const float> samples, int frames = kFramesPer30s) const;

    // The frames that hold `sampleCount` samples: one per 160, rounded up.
    static int framesFor(std::size_t sampleCount);

private:
    LogMelFrontEnd frontEnd_;
};

}  // namespace corvane
