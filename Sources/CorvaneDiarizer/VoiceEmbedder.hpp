#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "CorvaneDiarizer/DiarizationModel.hpp"

namespace corvane {

// Our own stand-in for the diarization network, needing no model files: each 80 ms encoder frame
// is described by the mean and spread of its cepstrum (c1…c19, a DCT of the 128 log-mel values)
// over the second around it, and frames are clustered by cosine into the eight speaker slots.
// Like the network it keeps nothing between chunks: the slots' centroids come from the speaker
// cache and FIFO rows it is handed (each row counting for its strongest stored slot), so the
// diarizer's cache is the clusterer's memory and a reset forgets every voice.
class VoiceEmbedder : public DiarizationModel {
public:
    // How many of the embedding's values carry the cepstral statistics; the rest stay zero.
    static constexpr int64_t statisticsDims = 38;
    static constexpr int64_t cepstralCoefficients = 19;
    // A frame below this cosine to every slot opens a new one.
    static constexpr float newSlotCosine = -0.2f;
    // … or below this one once two or more slots are open. The statistics are normalised over
    // every voice heard, so with two of them a third voice lies nearer the middle, and its
    // cosine to the nearer slot is less far below zero than one voice's to another. (At -0.2 a
    // third voice shared a slot; at -0.05 one voice of two opened a third.)
    static constexpr float furtherSlotCosine = -0.12f;
    // … and only when its statistics lie this far (root mean square) from that slot's mean, so
    // that one voice spread out over the normalisation does not split into several. (At 20 a man's
    // first short turn after a woman's reading got a slot of its own, but a call's far side of two
    // voices split into three.)
    static constexpr double newSlotDistance = 24.0;
    // … and only when fewer than `newSlotNeighbours` frames heard a second or more before it lie
    // within `newSlotNeighbour` cosine of it. A voice's statistics wander with what it says, so
    // that a slot's mean can lie as far from its own later sentences as from another voice, while
    // earlier frames of the same voice still lie near them. (One reader's minute split into two
    // slots by the mean alone; a single nearest frame, found among hundreds, let a woman's voice
    // pass for a man's.)
    static constexpr double newSlotNeighbour = 0.2;
    static constexpr size_t newSlotNeighbours = 13;
    // Encoder frames whose statistics windows overlap (the window is 12.5 of them): too close to a
    // frame to say whether its voice was heard before.
    static constexpr int64_t neighbourGapFrames = 13;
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
    // from every other slot's; halves of one voice measured about 7, two voices 15 and more.
    static constexpr int64_t minSlotFrames = 10;
    static constexpr double mergeDistance = 10.0;
    // Encoder frames without a voice that end a run of speech (240 ms).
    static constexpr int64_t runGapFrames = 3;
    // A voice taking over within a run without a pause: both parts hold this many encoder frames
    // (0.96 s), and this share of each chose its part's slot.
    static constexpr int64_t minTurnFrames = 12;
    static constexpr double turnAgreement = 0.8;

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
