#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "CorvaneDiarizer/DiarizationModel.hpp"

namespace corvane {

// Our own stand-in for the diarization network, needing no model files: each 80 ms encoder frame
// is described by the mean of its cepstrum (c1…c39, a DCT of the 128 log-mel values) and the
// spread of its first 19 coefficients over the second around it, and frames are clustered by cosine into the eight
// speaker slots. Like the network it keeps nothing between chunks: the slots' centroids come from the speaker cache and
// FIFO rows it is handed (each row counting for its strongest stored slot), so the diarizer's cache is the clusterer's
// memory and a reset forgets every voice.
class VoiceEmbedder : public DiarizationModel {
public:
    // The cepstral statistics: the means of c1…c39 and the spreads of c1…c19; the embedding's
    // other values stay zero. The finer coefficients' means tell apart voices whose coarse
    // spectra are alike (two piper voices of one accent shared a slot with c1…c19 alone); their
    // spreads follow the words more than the voice.
    static constexpr int64_t cepstralCoefficients = 39;
    static constexpr int64_t spreadCoefficients = 19;
    static constexpr int64_t statisticsDims = cepstralCoefficients + spreadCoefficients;
    // A frame below this cosine to every slot opens a new one.
    static constexpr float newSlotCosine = -0.2f;
    // … and only when its statistics lie this far (root mean square) from that slot's mean, so
    // that one voice spread out over the normalisation does not split into several. (At 24 a
    // reader and a synthetic man between her sentences shared one slot; at 20 two of three piper
    // voices taking turns did.)
    static constexpr double newSlotDistance = 18.0;
    // Silence: a 10 ms frame whose mean log-mel value is this far below the window's loudest frame,
    // or below the absolute floor, holds no voice.
    static constexpr float silenceRange = 9.0f;
    static constexpr float silenceFloor = -14.5f;
    // The statistics window, in 10 ms frames, and how many voiced frames it needs before its frame
    // may open a slot (fewer give statistics too rough to call a new voice).
    static constexpr int64_t statisticsFrames = 100;
    static constexpr int64_t minWindowVoiced = 30;
    // Warm-up of a new voice: a slot opened in a chunk is kept only with at least this many
    // encoder frames (0.8 s), and only when its mean statistics lie further than `mergeDistance`
    // from every other slot's. Halves of one voice mostly lie nearer than that; two piper voices
    // lay just beyond it (at 14 they shared a slot), and one piper voice's long turns further
    // still, so that voice alone is still told as two.
    static constexpr int64_t minSlotFrames = 10;
    static constexpr double mergeDistance = 13.0;

    VoiceEmbedder();

    Output runSplit(std::span<const float> chunk, int64_t chunkLength, const DiarizerStreamingState& state,
                    const DiarizerConfig& config) override;
    const std::vector<float>& silenceEmbedding() const override { return silence_; }

    // The voiced 10 ms frames of one feature window of `length` frames, by the silence rule above.
    static std::vector<bool> voicedFrames(std::span<const float> features, int64_t length);

private:
    std::vector<float> dct_;  // cepstralCoefficients × melFeatures
    std::vector<float> silence_;
};

}  // namespace corvane
