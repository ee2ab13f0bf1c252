/*
 * Buffers incoming samples, turns them into mel frames and cuts overlapping windows from those.
 * Each `nextChunk` first computes the frames the samples allow, then copies one window and drops
 * what no later window needs. Samples, frames and window audio are trimmed separately, so
 * positions are absolute in the stream and each buffer has a start offset to subtract. After a
 * call with `final` true, no audio may follow until `reset`, because frames already computed over
 * the padding are not computed again.
 */
#include "CorvaneDiarizer/StreamingFrontend.hpp"

#include <algorithm>

namespace corvane {
namespace {

constexpr int64_t kHop = 160;
// Half of the 512-sample span a frame covers, centred on its hop position.
constexpr int64_t kHalf = 256;
constexpr int64_t kWindow = 400;

}  // namespace

// `mel_` gets zero pre-emphasis because `computeMel` applies it with the true previous sample;
// done per buffer, it would lack that sample at each join.
StreamingFrontend::StreamingFrontend(DiarizerConfig config, bool keepSamples)
    : config_(std::move(config)),
      mel_(16000, 128, 512, kHop, kWindow, 0.0f, 1, 5.9604645e-08f, AudioMelFeatures::LogFloorMode::additive, false),
      keepSamples_(keepSamples) {}

void StreamingFrontend::append(std::span<const float> samples) {
    audio_.insert(audio_.end(), samples.begin(), samples.end());
    samplesReceived_ += static_cast<int64_t>(samples.size());
    if (keepSamples_) windowAudio_.insert(windowAudio_.end(), samples.begin(), samples.end());
}

void StreamingFrontend::reset() {
    audio_.clear();
    melCache_.clear();
    windowAudio_.clear();
    audioStart_ = samplesReceived_ = melCacheStart_ = melFramesComputed_ = nextCoreMel_ = windowAudioStart_ = 0;
}

void StreamingFrontend::computeMel(bool final) {
    // `e` is the number of frames the stream can have so far. Frame m needs samples up to m * 160
    // + 256, so 416 samples give 2 frames; at the end, padding lets 1000 samples give 7 rather
    // than 5.
    const int64_t c = samplesReceived_;
    int64_t e = 0;
    if (final)
        e = c >= 1 ? (c + 2 * kHalf - kWindow) / kHop + 1 : 0;
    else
        e = c >= kHalf ? (c - kHalf) / kHop + 1 : 0;
    const int64_t f = melFramesComputed_;
    if (e <= f) return;

    // Negative for the first frames: the part of the buffer before sample 0 stays zero as the
    // centre padding, as does the part past the last sample.
    const int64_t q = f * kHop - kHalf;
    const int64_t spanEnd = (e - 1) * kHop + kHalf;
    std::vector<float> buffer(static_cast<size_t>(spanEnd - q), 0.0f);
    const int64_t from = std::max<int64_t>(q, 0);
    const int64_t to = std::min(c, spanEnd);
    for (int64_t i = from; i < to; ++i) {
        const float x = audio_[static_cast<size_t>(i - audioStart_)];
        // The sample before is always retained (the trim below keeps it), except before the first.
        const float before = i == 0 ? 0.0f : audio_[static_cast<size_t>(i - 1 - audioStart_)];
        buffer[static_cast<size_t>(i - q)] = i == 0 ? x : x - preemph * before;
    }
    const auto frames = mel_.computeFlatTransposed(buffer, 0.0f, AudioMelFeatures::PaddingMode::prePadded, e - f);
    const auto values = static_cast<size_t>((e - f) * DiarizerConfig::melFeatures);
    melCache_.insert(melCache_.end(), frames.mel.begin(), frames.mel.begin() + static_cast<std::ptrdiff_t>(values));
    melFramesComputed_ = e;

    // The next frame starts at e * 160 - 256, and pre-emphasis needs one sample more: with 5
    // frames done, samples from 543 on are kept.
    const int64_t keepFrom = std::min(c, std::max<int64_t>(e * kHop - kHalf - 1, 0));
    if (keepFrom > audioStart_) {
        audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(keepFrom - audioStart_));
        audioStart_ = keepFrom;
    }
}

std::optional<StreamingFrontend::FeatureWindow> StreamingFrontend::nextChunk(bool final) {
    computeMel(final);
    const int64_t sub = DiarizerConfig::subsamplingFactor;
    const int64_t lcMel = config_.chunkLeftContext * sub;
    const int64_t coreMel = config_.chunkLen * sub;
    const int64_t rcMel = config_.chunkRightContext * sub;
    const int64_t next = nextCoreMel_;
    const int64_t done = melFramesComputed_;
    // Before the end a full core and its right context must exist; at the end any remaining frame
    // makes a window.
    if (final ? next >= done : done < next + coreMel + rcMel) return std::nullopt;

    const int64_t coreEnd = std::min(next + coreMel, done);
    const int64_t right = std::min(done - coreEnd, rcMel);
    const int64_t left = std::min(next, lcMel);
    const int64_t start = next - left;
    const int64_t length = coreEnd + right - start;
    const int64_t width = DiarizerConfig::melFeatures;

    FeatureWindow window;
    window.features.assign(static_cast<size_t>(config_.chunkMelFrames() * width), 0.0f);
    // `start` is never before `melCacheStart_`, since the trim below keeps the next core's left
    // context.
    const auto first = melCache_.begin() + static_cast<std::ptrdiff_t>((start - melCacheStart_) * width);
    std::copy(first, first + static_cast<std::ptrdiff_t>(length * width), window.features.begin());
    window.length = length;
    window.leftOffset = left;
    window.rightOffset = right;
    if (keepSamples_) {
        // Clamped because padded frames reach past the audio: 7 frames from 1000 samples ask for
        // 1120 and get 1000.
        const int64_t from =
            std::clamp<int64_t>(start * kHop - windowAudioStart_, 0, static_cast<int64_t>(windowAudio_.size()));
        const int64_t to = std::clamp<int64_t>((start + length) * kHop - windowAudioStart_, from,
                                               static_cast<int64_t>(windowAudio_.size()));
        window.samples.assign(windowAudio_.begin() + static_cast<std::ptrdiff_t>(from),
                              windowAudio_.begin() + static_cast<std::ptrdiff_t>(to));
    }

    // Moves by the core only; the right context becomes core next time.
    nextCoreMel_ = coreEnd;
    // Negative while less than a full left context has passed, and then nothing is dropped.
    const int64_t keepFrom = coreEnd - lcMel;
    if (keepFrom > melCacheStart_) {
        melCache_.erase(melCache_.begin(),
                        melCache_.begin() + static_cast<std::ptrdiff_t>((keepFrom - melCacheStart_) * width));
        melCacheStart_ = keepFrom;
    }
    const int64_t keepSamplesFrom =
        std::clamp<int64_t>(keepFrom * kHop - windowAudioStart_, 0, static_cast<int64_t>(windowAudio_.size()));
    if (keepSamplesFrom > 0) {
        windowAudio_.erase(windowAudio_.begin(), windowAudio_.begin() + static_cast<std::ptrdiff_t>(keepSamplesFrom));
        windowAudioStart_ += keepSamplesFrom;
    }
    return window;
}

}  // namespace corvane
