#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "CorvaneDiarizer/VoiceEmbedder.hpp"

namespace corvane {
namespace {

constexpr int64_t kEmbedderSlots = DiarizerConfig::numSpeakers;
constexpr int64_t kEmbedderDims = DiarizerConfig::preEncoderDims;
constexpr int64_t kEmbedderBands = DiarizerConfig::melFeatures;
constexpr float kQuiet = -16.6355f;  // the log floor: digital silence

DiarizerConfig embedderConfig() { return *DiarizerConfig::preset("c128-split-w8a8"); }

// A feature window whose 10 ms frames are silent, or one of two shapes across the bands with a little
// frame-to-frame wobble, as `voiceAt` says (-1 silence, 0 or 1 a voice).
template <typename VoiceAt>
std::vector<float> windowOf(const DiarizerConfig& config, int64_t length, VoiceAt voiceAt, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::normal_distribution<float> wobble(0.0f, 0.4f);
    std::vector<float> features(static_cast<size_t>(config.chunkMelFrames() * kEmbedderBands), 0.0f);
    for (int64_t m = 0; m < length; ++m) {
        const int voice = voiceAt(m);
        const float lift = wobble(random);
        for (int64_t b = 0; b < kEmbedderBands; ++b) {
            const float x = static_cast<float>(b) / static_cast<float>(kEmbedderBands);
            float value = kQuiet;
            if (voice == 0) value = -7.0f + 3.0f * std::sin(6.0f * x) - 4.0f * x + lift + 0.3f * wobble(random);
            if (voice == 1) value = -9.0f + 3.0f * std::cos(17.0f * x) + 3.0f * x + lift + 0.3f * wobble(random);
            features[static_cast<size_t>(m * kEmbedderBands + b)] = value;
        }
    }
    return features;
}

int64_t strongestOf(const std::vector<float>& rows, int64_t row) {
    int64_t best = -1;
    float value = 0.5f;
    for (int64_t k = 0; k < kEmbedderSlots; ++k)
        if (rows[static_cast<size_t>(row * kEmbedderSlots + k)] > value) {
            value = rows[static_cast<size_t>(row * kEmbedderSlots + k)];
            best = k;
        }
    return best;
}

TEST(VoiceEmbedder, SilenceGivesNoSlotAndNoEmbedding) {
    const DiarizerConfig config = embedderConfig();
    const DiarizerStreamingState state(config);
    VoiceEmbedder embedder;
    const int64_t length = 1000;  // a last chunk, cut short
    const auto out = embedder.runSplit(windowOf(config, length, [](int64_t) { return -1; }), length, state, config);
    EXPECT_EQ(out.chunkLength, 125);
    ASSERT_EQ(out.predictions.size(), static_cast<size_t>(config.packedFrames() * kEmbedderSlots));
    ASSERT_EQ(out.highResPredictions.size(), static_cast<size_t>(config.packedFrames() * 8 * kEmbedderSlots));
    ASSERT_EQ(out.chunkEmbeddings.size(), static_cast<size_t>(config.chunkEncFrames() * kEmbedderDims));
    EXPECT_TRUE(std::all_of(out.predictions.begin(), out.predictions.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(
        std::all_of(out.highResPredictions.begin(), out.highResPredictions.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::all_of(out.chunkEmbeddings.begin(), out.chunkEmbeddings.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(embedder.silenceEmbedding(), std::vector<float>(static_cast<size_t>(kEmbedderDims), 0.0f));
}

TEST(VoiceEmbedder, TwoVoicesOpenTwoSlotsAndPausesStayEmpty) {
    const DiarizerConfig config = embedderConfig();
    const DiarizerStreamingState state(config);
    VoiceEmbedder embedder;
    const int64_t length = config.chunkMelFrames();
    // Voice 0 for 4 s, a 0.4 s pause, voice 1 for the rest.
    auto voiceAt = [](int64_t m) { return m < 400 ? 0 : m < 440 ? -1 : 1; };
    const auto features = windowOf(config, length, voiceAt);
    const auto out = embedder.runSplit(features, length, state, config);
    EXPECT_EQ(out.chunkLength, config.chunkEncFrames());
    // Nothing is stored yet, so the chunk's rows start the packed sequence.
    struct Probe {
        int64_t melFrame;
        int64_t slot;  // -1: none above one half
    };
    for (const Probe probe : {Probe{20, 0}, Probe{380, 0}, Probe{420, -1}, Probe{520, 1}, Probe{1000, 1}}) {
        EXPECT_EQ(strongestOf(out.highResPredictions, probe.melFrame), probe.slot) << probe.melFrame;
        if (probe.slot >= 0) {
            EXPECT_EQ(strongestOf(out.predictions, probe.melFrame / 8), probe.slot) << probe.melFrame;
        }
    }
    // The statistics fill the first values of a voiced frame's embedding and nothing else.
    const float* row = out.chunkEmbeddings.data() + 10 * kEmbedderDims;
    EXPECT_NE(row[0], 0.0f);
    EXPECT_NE(row[VoiceEmbedder::statisticsDims - 1], 0.0f);
    EXPECT_TRUE(
        std::all_of(row + VoiceEmbedder::statisticsDims, row + kEmbedderDims, [](float v) { return v == 0.0f; }));
    // No memory of its own: the same window and state give the same answer.
    const auto again = embedder.runSplit(features, length, state, config);
    EXPECT_EQ(again.predictions, out.predictions);
    EXPECT_EQ(again.highResPredictions, out.highResPredictions);
}

// Both voices stored (voice 1 under slot 3, voice 0 under slot 5): a state as a call's middle has.
DiarizerStreamingState stateKnowingBothVoices(const DiarizerConfig& config, VoiceEmbedder& embedder) {
    const int64_t length = config.chunkMelFrames();
    const auto first = embedder.runSplit(windowOf(
                                             config, length, [](int64_t m) { return m < 528 ? 1 : 0; }, 3),
                                         length, DiarizerStreamingState(config), config);
    DiarizerStreamingState state(config);
    const int64_t rows = 100;
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t source = r < rows / 2 ? r : 76 + (r - rows / 2);
        std::copy_n(first.chunkEmbeddings.begin() + source * kEmbedderDims, kEmbedderDims,
                    state.spkcache.begin() + r * kEmbedderDims);
        state.spkcachePreds[static_cast<size_t>(r * kEmbedderSlots + (r < rows / 2 ? 3 : 5))] = 0.9f;
    }
    state.spkcacheLength = rows;
    return state;
}

// Less than a second of the other voice inside a stretch of speech, with no pause around it, is
// that stretch's voice (a cough, a word said higher); with pauses around it, it is a turn of the
// other voice; and the other voice going on to the end takes the stretch over without a pause.
TEST(VoiceEmbedder, AStretchOfSpeechWithoutAPauseKeepsOneVoiceUnlessAnotherTakesItOver) {
    const DiarizerConfig config = embedderConfig();
    VoiceEmbedder embedder;
    const DiarizerStreamingState state = stateKnowingBothVoices(config, embedder);
    const int64_t length = config.chunkMelFrames();
    struct Row {
        const char* name;
        int64_t otherFrames;  // 10 ms frames of voice 1 from frame 400
        int64_t pauseFrames;  // silence before and after them
        int64_t slotThen;     // the slot of their middle, and after them
        int64_t slotAfter;
    };
    for (const Row& row : {Row{"0.8 s in the stretch", 80, 0, 5, 5}, Row{"0.8 s between pauses", 80, 40, 3, 5},
                           Row{"to the end", length - 400, 0, 3, 3}}) {
        SCOPED_TRACE(row.name);
        const auto voiceAt = [&](int64_t m) {
            if (m >= 400 && m < 400 + row.otherFrames) return 1;
            if ((m >= 400 - row.pauseFrames && m < 400) ||
                (m >= 400 + row.otherFrames && m < 400 + row.otherFrames + row.pauseFrames))
                return -1;
            return 0;
        };
        const auto out = embedder.runSplit(windowOf(config, length, voiceAt, 11), length, state, config);
        const int64_t rows = state.spkcacheLength;
        EXPECT_EQ(strongestOf(out.predictions, rows + 200 / 8), 5);
        EXPECT_EQ(strongestOf(out.predictions, rows + (400 + std::min<int64_t>(row.otherFrames, 200) / 2) / 8),
                  row.slotThen);
        EXPECT_EQ(strongestOf(out.predictions, rows + 1000 / 8), row.slotAfter);
    }
}

TEST(VoiceEmbedder, TheSpeakerCacheIsItsMemoryOfVoices) {
    const DiarizerConfig config = embedderConfig();
    VoiceEmbedder embedder;
    const int64_t length = config.chunkMelFrames();
    const DiarizerStreamingState state = stateKnowingBothVoices(config, embedder);
    const int64_t rows = state.spkcacheLength;

    const auto out = embedder.runSplit(windowOf(
                                           config, length, [](int64_t m) { return m < 600 ? 0 : 1; }, 11),
                                       length, state, config);
    // Stored rows pass their slots through; new frames join the slot their voice is stored under.
    EXPECT_EQ(strongestOf(out.predictions, 0), 3);
    EXPECT_EQ(strongestOf(out.predictions, rows - 1), 5);
    EXPECT_EQ(strongestOf(out.predictions, rows + 20), 5);
    EXPECT_EQ(strongestOf(out.predictions, rows + 100), 3);
    // A state without rows (after a reset) knows no voice: the first one takes slot 0 again.
    const auto forgotten = embedder.runSplit(windowOf(
                                                 config, length, [](int64_t) { return 1; }, 11),
                                             length, DiarizerStreamingState(config), config);
    EXPECT_EQ(strongestOf(forgotten.predictions, 60), 0);
}

}  // namespace
}  // namespace corvane
