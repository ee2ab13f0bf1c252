#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "CorvaneDiarizer/DiarizationModel.hpp"

namespace corvane {

// Our own stand-in for the diarization network, needing no model files: each 80 ms encoder frame
// is described by the mean and spread of its cepstrum (c1…c19, a DCT of the 128 log-mel values) and
// by its voice's pitch, over up to three seconds around it that stay inside one stretch of speech,
// and frames are clustered by cosine into the eight speaker slots. Every statistic is divided by how
// far it wanders within one voice, so that the distances below weigh them alike.
// Like the network it keeps nothing between chunks: the slots' centroids come from the speaker
// cache and FIFO rows it is handed (each row counting for its strongest stored slot), so the
// diarizer's cache is the clusterer's memory and a reset forgets every voice.
class VoiceEmbedder : public DiarizationModel {
public:
    static constexpr int64_t cepstralCoefficients = 19;
    // The pitch (its median over the window, in octaves) is written this many times, so that it
    // weighs in the cosine beside the cepstrum's 38 values.
    static constexpr int64_t pitchDims = 3;
    // How many of the embedding's values carry the statistics; the rest stay zero.
    static constexpr int64_t statisticsDims = 2 * cepstralCoefficients + pitchDims;
    // A frame below this cosine to every slot (turned away from all of them) opens a new one.
    static constexpr float newSlotCosine = 0.0f;
    // … and only when its statistics lie this far (root mean square, in spreads within one voice)
    // from that slot's mean, so that one voice spread out over the normalisation does not split
    // into several.
    static constexpr double newSlotDistance = 1.5;
    // Silence: a 10 ms frame whose mean log-mel value is this far below the window's loudest frame,
    // or below the absolute floor, holds no voice.
    static constexpr float silenceRange = 9.0f;
    static constexpr float silenceFloor = -14.5f;
    // The statistics window, in 10 ms frames, and how many voiced frames it needs before its frame
    // may open a slot (fewer give statistics too rough to call a new voice). The window ends where
    // the voice pauses for `pauseFrames`: a window across a turn would mix two voices, and longer
    // windows than a second halve how far one voice's statistics wander.
    static constexpr int64_t statisticsFrames = 300;
    static constexpr int64_t pauseFrames = 25;
    static constexpr int64_t minWindowVoiced = 30;
    // Warm-up of a new voice: a slot opened in a chunk is kept only with at least this many
    // encoder frames (0.8 s), and only when its mean statistics lie further than `mergeDistance`
    // from every other slot's; halves of one voice measured up to 1.2 apart, a turn of a lively
    // voice 2.1 from the rest of it, two voices 2.5 and more.
    static constexpr int64_t minSlotFrames = 10;
    static constexpr double mergeDistance = 2.2;

    // A pitch the embedder listens for: where its harmonics and the gaps between them fall among
    // the log-mel bands.
    struct PitchCandidate {
        float log2F0 = 0;
        std::vector<float> peaks;
        std::vector<float> troughs;
    };

    VoiceEmbedder();

    Output runSplit(std::span<const float> chunk, int64_t chunkLength, const DiarizerStreamingState& state,
                    const DiarizerConfig& config) override;
    const std::vector<float>& silenceEmbedding() const override { return silence_; }

    // The voiced 10 ms frames of one feature window of `length` frames, by the silence rule above.
    static std::vector<bool> voicedFrames(std::span<const float> features, int64_t length);

private:
    std::vector<float> dct_;  // cepstralCoefficients × melFeatures
    std::vector<float> silence_;
    int64_t pitchBands_ = 0;  // the bands below 1 kHz, where the mel scale is linear
    std::vector<PitchCandidate> pitchCandidates_;
};

}  // namespace corvane
