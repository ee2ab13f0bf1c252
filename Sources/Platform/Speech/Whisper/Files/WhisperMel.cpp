/*
 * Sets the shared log-mel front end up for Whisper and adds the clamp and scale that need the
 * loudest value of the result. Audio is cut to 30 s before the front end sees it.
 */
#include "Platform/Speech/Whisper/Files/WhisperMel.hpp"

#include <algorithm>
#include <stdexcept>

namespace corvane {

namespace {

// 3000 frames of 160 samples: 480000 samples, or 30 s.
constexpr int kPaddedSamples = WhisperMel::kFramesPer30s * WhisperMel::kHop;

LogMelSettings whisperSettings(int bins) {
    if (bins < 1 || bins > 512) throw std::invalid_argument("a mel spectrogram needs between 1 and 512 bands");
    LogMelSettings settings;
    settings.sampleRate = WhisperMel::kRate;
    settings.fftSize = WhisperMel::kFftSize;
    settings.hop = WhisperMel::kHop;
    settings.windowLength = WhisperMel::kFftSize;
    settings.periodicWindow = true;
    settings.bands = bins;
    settings.scale = MelScale::slaney;
    settings.areaNormalised = true;
    settings.spectrum = MelSpectrum::power;
    settings.log = MelLog::decimal;
    settings.floorStyle = MelFloor::clamped;
    settings.floor = 1e-10;
    return settings;
}

}  // namespace

WhisperMel::WhisperMel(int bins) : frontEnd_(whisperSettings(bins)) {}

std::span<const float> WhisperMel::filter(int band) const { return frontEnd_.filter(band); }

int WhisperMel::framesFor(std::size_t sampleCount) {
    // Rounds up: 160 samples give 1 frame, 161 give 2, none give 0, and anything past 30 s gives
    // 3000.
    const auto frames = (std::min<std::size_t>(sampleCount, kPaddedSamples) + kHop - 1) / kHop;
    return static_cast<int>(frames);
}

std::vector<float> WhisperMel::compute(std::span<const float> samples, int frames) const {
    frames = std::clamp(frames, 0, kFramesPer30s);
    samples = samples.first(std::min<std::size_t>(samples.size(), kPaddedSamples));
    // Centred transforms over the audio padded with silence to 30 s, reflected at both ends of it.
    MelFraming framing;
    framing.frames = frames;
    // Half a transform before the audio, so that frame 0 is centred on sample 0.
    framing.first = -kFftSize / 2;
    framing.length = kPaddedSamples;
    framing.edges = MelEdges::reflect;
    std::vector<float> mel = frontEnd_.bandAfterBand(samples, framing);
    // The log of the 1e-10 floor, the least a value can be: silence stays at -10 and comes out as
    // (-10 + 4) / 4 = -1.5.
    float loudest = -10.0f;
    for (const float value : mel) loudest = std::max(loudest, value);
    for (float& value : mel) value = (std::max(value, loudest - 8.0f) + 4.0f) / 4.0f;
    return mel;
}

}  // namespace corvane
