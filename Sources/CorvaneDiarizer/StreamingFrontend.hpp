#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "CorvaneDiarizer/AudioMelFeatures.hpp"
#include "CorvaneDiarizer/DiarizerConfig.hpp"

namespace corvane {

// The streaming diarizer's front end: it keeps the samples and log-mel frames the next chunk still
// needs, computes each mel frame once as soon as its samples are in, and cuts the feature window of
// one chunk core with its context. Its frames equal those of the whole recording (centre padding,
// pre-emphasis with a zero before the first sample) however the audio was split into pieces.
class StreamingFrontend {
public:
    struct FeatureWindow {
        std::vector<float> features;  // chunkMelFrames × melFeatures values, zeros after `length` frames
        int64_t length = 0;
        int64_t leftOffset = 0;
        int64_t rightOffset = 0;
        // With `keepSamples`: the window's 16 kHz samples from its first mel frame's on, as many
        // as have come.
        std::vector<float> samples;
    };

    static constexpr float preemph = 0.97f;

    // `keepSamples` keeps each window's samples too, for a model that hears them.
    explicit StreamingFrontend(DiarizerConfig config, bool keepSamples = false);

    void append(std::span<const float> samples);
    // The next chunk's window: with `final` false only once its whole right context exists; with
    // `final` true the end of the audio counts as padded with zeros.
    std::optional<FeatureWindow> nextChunk(bool final);
    void reset();

    int64_t samplesReceived() const { return samplesReceived_; }
    int64_t melFramesComputed() const { return melFramesComputed_; }
    // What is kept: the retained samples and cached mel frames, for the bound on memory.
    size_t retainedSamples() const { return audio_.size() + windowAudio_.size(); }
    size_t cachedMelFrames() const { return melCache_.size() / static_cast<size_t>(DiarizerConfig::melFeatures); }

private:
    void computeMel(bool final);

    DiarizerConfig config_;
    AudioMelFeatures mel_;
    std::vector<float> audio_;
    int64_t audioStart_ = 0;
    int64_t samplesReceived_ = 0;
    std::vector<float> melCache_;
    int64_t melCacheStart_ = 0;
    int64_t melFramesComputed_ = 0;
    int64_t nextCoreMel_ = 0;
    bool keepSamples_ = false;
    std::vector<float> windowAudio_;  // from sample windowAudioStart_, while the next window may need it
    int64_t windowAudioStart_ = 0;
};

}  // namespace corvane
