/*
 * Turns audio samples into log-mel features for the diarizer. The constructor fixes the settings
 * and builds one front end, which the const methods share. Both flat forms go through
 * computeFrames, which applies pre-emphasis, frames the samples and pads the frame count; they
 * differ in the order of the values. No samples are kept between calls, so a caller that feeds a
 * stream in chunks passes in the last sample of the chunk before. The banded form hands its audio
 * straight to the front end, with neither pre-emphasis nor padding.
 */
#include "CorvaneDiarizer/AudioMelFeatures.hpp"

#include <algorithm>

namespace corvane {

namespace {

// Rounds toward zero, not down: 500 samples against a transform of 512 and a hop of 160 give -12 /
// 160 = 0, and the callers' + 1 makes that one frame.
int64_t truncatedDivision(int64_t numerator, int64_t denominator) { return numerator / denominator; }

LogMelSettings diarizerSettings(int64_t sampleRate, int64_t nMels, int64_t nFFT, int64_t hopLength, int64_t winLength,
                                float logFloor, AudioMelFeatures::LogFloorMode logFloorMode, bool windowPeriodic) {
    LogMelSettings settings;
    settings.sampleRate = static_cast<int>(sampleRate);
    settings.fftSize = static_cast<int>(nFFT);
    settings.hop = static_cast<int>(hopLength);
    settings.windowLength = static_cast<int>(winLength);
    settings.periodicWindow = windowPeriodic;
    settings.bands = static_cast<int>(nMels);
    settings.scale = MelScale::slaney;
    settings.areaNormalised = true;
    settings.spectrum = MelSpectrum::power;
    settings.log = MelLog::natural;
    settings.floorStyle =
        logFloorMode == AudioMelFeatures::LogFloorMode::additive ? MelFloor::added : MelFloor::clamped;
    settings.floor = logFloor;
    // The features of the reference the diarizer's model was trained on, worked out in float.
    settings.arithmetic = MelArithmetic::float32;
    return settings;
}

}  // namespace

// A padTo below 2 is stored as 1, so rounding up to a multiple of it changes nothing and never
// divides by zero.
AudioMelFeatures::AudioMelFeatures(int64_t sampleRate, int64_t nMels, int64_t nFFT, int64_t hopLength,
                                   int64_t winLength, float preemph, int64_t padTo, float logFloor,
                                   LogFloorMode logFloorMode, bool windowPeriodic)
    : nFFT_(nFFT),
      hopLength_(hopLength),
      winLength_(winLength),
      preemph_(preemph),
      nMels_(nMels),
      padTo_(padTo < 2 ? 1 : padTo),
      frontEnd_(
          diarizerSettings(sampleRate, nMels, nFFT, hopLength, winLength, logFloor, logFloorMode, windowPeriodic)) {}

// With 16000 samples, a transform of 512, a window of 400 and a hop of 160, centred framing gives
// 16112 / 160 + 1 = 101 frames, the other mode 15488 / 160 + 1 = 97. Only the latter is held at 0
// or above; computeFrames checks the sign itself.
int64_t AudioMelFeatures::frameCount(int64_t samples, PaddingMode mode) const {
    if (mode == PaddingMode::center) return truncatedDivision(samples + 2 * (nFFT_ / 2) - winLength_, hopLength_) + 1;
    return std::max<int64_t>(0, truncatedDivision(samples - nFFT_, hopLength_) + 1);
}

AudioMelFeatures::Flat AudioMelFeatures::computeFlatTransposed(std::span<const float> audio, float lastAudioSample,
                                                               PaddingMode paddingMode,
                                                               std::optional<int64_t> expectedFrameCount) const {
    return computeFrames(audio, lastAudioSample, paddingMode, expectedFrameCount, false);
}

AudioMelFeatures::Flat AudioMelFeatures::computeFlat(std::span<const float> audio, float lastAudioSample) const {
    return computeFrames(audio, lastAudioSample, PaddingMode::center, std::nullopt, true);
}

AudioMelFeatures::Flat AudioMelFeatures::computeFrames(std::span<const float> audio, float lastAudioSample,
                                                       PaddingMode paddingMode,
                                                       std::optional<int64_t> expectedFrameCount,
                                                       bool bandAfterBand) const {
    const int64_t n = static_cast<int64_t>(audio.size());
    const int64_t m = expectedFrameCount ? *expectedFrameCount : frameCount(n, paddingMode);
    // No frames still yields one padded frame of zeros, so the vector's size stays bands times
    // padded frames.
    if (m <= 0 || audio.empty()) return {std::vector<float>(static_cast<size_t>(nMels_), 0.0f), 0, 1};
    // Rounds up to a multiple of padTo_: 101 frames with 16 become 112.
    const int64_t numFrames = (m + padTo_ - 1) / padTo_ * padTo_;
    std::vector<float> buffer(static_cast<size_t>(n), 0.0f);
    // The band-after-band form always goes through the pre-emphasis, which with a coefficient of 0
    // copies; the other copies the samples as they are.
    if (preemph_ != 0 || bandAfterBand) {
        // The first sample has no predecessor in this chunk, so the caller's value stands in. The
        // loop subtracts from the untouched input, not from samples already filtered.
        buffer[0] = audio[0] - lastAudioSample * preemph_;
        for (int64_t k = 1; k < n; ++k)
            buffer[static_cast<size_t>(k)] =
                audio[static_cast<size_t>(k)] - preemph_ * audio[static_cast<size_t>(k - 1)];
    } else {
        std::copy(audio.begin(), audio.end(), buffer.begin());
    }
    // Centred frames read silence half a transform before the first sample and after the last.
    MelFraming framing;
    framing.frames = m;
    framing.first = paddingMode == PaddingMode::center ? -(nFFT_ / 2) : 0;
    framing.length = n;
    framing.edges = MelEdges::zeros;
    // Sized for the padded count but framed for m, so the extra frames keep their zeros.
    Flat result{std::vector<float>(static_cast<size_t>(numFrames * nMels_), 0.0f), m, numFrames};
    // The last two arguments are the steps between frames and between bands. Band b of frame i
    // lands at b * numFrames + i here, and at i * nMels_ + b in the other form.
    if (bandAfterBand)
        frontEnd_.compute(buffer, framing, result.mel.data(), 1, static_cast<std::ptrdiff_t>(numFrames));
    else
        frontEnd_.compute(buffer, framing, result.mel.data(), static_cast<std::ptrdiff_t>(nMels_), 1);
    return result;
}

AudioMelFeatures::Bands AudioMelFeatures::compute(std::span<const float> audio) const {
    const int64_t n = static_cast<int64_t>(audio.size());
    // Counted by the window, not the transform: 16000 samples give 15600 / 160 + 1 = 98 frames.
    const int64_t frames = truncatedDivision(n - winLength_, hopLength_) + 1;
    if (frames <= 0) return {};
    // Frame i's window starts at sample i × hop: the transform's samples begin the window's offset
    // in the transform before it.
    MelFraming framing;
    framing.frames = frames;
    framing.first = -((nFFT_ - winLength_) / 2);
    framing.length = n;
    framing.edges = MelEdges::zeros;
    const auto values = frontEnd_.frameAfterFrame(audio, framing);
    Bands result{
        std::vector<std::vector<float>>(static_cast<size_t>(nMels_), std::vector<float>(static_cast<size_t>(frames))),
        frames};
    for (int64_t i = 0; i < frames; ++i)
        for (int64_t band = 0; band < nMels_; ++band)
            result.mel[static_cast<size_t>(band)][static_cast<size_t>(i)] =
                values[static_cast<size_t>(i * nMels_ + band)];
    return result;
}

}  // namespace corvane
