#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Platform/AudioFeatures/LogMelFrontEnd.hpp"

namespace corvane {

// Log-mel feature frames of mono audio: a Hann-windowed short-time Fourier transform, the power in
// each frequency bin, a Slaney mel filterbank with area normalisation and a natural logarithm with a floor;
// optional pre-emphasis and centre padding first. The transform and the filters are the shared
// front end's (AudioFeatures) in the diarizer's settings; the framing and the pre-emphasis are the
// diarizer's own. The DFT is planned when it is made; one that cannot be planned throws
// std::runtime_error there, since features of the floor alone would read as silence to the model.
class AudioMelFeatures {
public:
    enum class PaddingMode { center, prePadded };
    enum class LogFloorMode { additive, clamped };

    static constexpr float defaultPreemph = 0.97f;

    struct Flat {
        std::vector<float> mel;
        int64_t melLength = 0;
        int64_t numFrames = 0;
    };
    struct Bands {
        std::vector<std::vector<float>> mel;
        int64_t melLength = 0;
    };

    AudioMelFeatures(int64_t sampleRate = 16000, int64_t nMels = 128, int64_t nFFT = 512, int64_t hopLength = 160,
                     int64_t winLength = 400, float preemph = defaultPreemph, int64_t padTo = 1,
                     float logFloor = 5.9604645e-08f, LogFloorMode logFloorMode = LogFloorMode::additive,
                     bool windowPeriodic = false);

    int64_t nFFT() const { return nFFT_; }
    int64_t hopLength() const { return hopLength_; }
    int64_t winLength() const { return winLength_; }
    const LogMelFrontEnd& frontEnd() const { return frontEnd_; }

    // Frame after frame, `nMels` values each; `lastAudioSample` is the sample before `audio`, for
    // the pre-emphasis.
    Flat computeFlatTransposed(std::span<const float> audio, float lastAudioSample, PaddingMode paddingMode,
                               std::optional<int64_t> expectedFrameCount) const;
    Flat computeFlatTransposed(std::span<const float> audio, float lastAudioSample) const {
        return computeFlatTransposed(audio, lastAudioSample, PaddingMode::center, std::nullopt);
    }
    // The centred computation, band after band: band j of frame i at j × numFrames + i.
    Flat computeFlat(std::span<const float> audio, float lastAudioSample) const;
    // A plain framing without padding or pre-emphasis, one array per band.
    Bands compute(std::span<const float> audio) const;

private:
    int64_t frameCount(int64_t samples, PaddingMode mode) const;
    Flat computeFrames(std::span<const float> audio, float lastAudioSample, PaddingMode paddingMode,
                       std::optional<int64_t> expectedFrameCount, bool bandAfterBand) const;

    int64_t nFFT_;
    int64_t hopLength_;
    int64_t winLength_;
    float preemph_;
    int64_t nMels_;
    int64_t padTo_;
    LogMelFrontEnd frontEnd_;
};

}  // namespace corvane
