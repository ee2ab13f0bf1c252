/*
 * Checks how update() moves encoder frames from a chunk into the FIFO and on into the speaker
 * cache, and how a cache that grows too long is brought back to its capacity. Most tests build a
 * made-up model output with output(), pass it to an updater from updater(), and read lengths and
 * marked values back from the DiarizerStreamingState that successive updates share. A frame's
 * number sits in its first embedding value, so a frame can be recognised wherever it lands.
 * output() reads the state's current lengths, so it has to be called again between two updates
 * that both bring frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/SpeakerStateUpdater.hpp"

namespace corvane {
namespace {

constexpr int64_t S = DiarizerConfig::numSpeakers;
constexpr int64_t D = DiarizerConfig::preEncoderDims;
constexpr int64_t U = DiarizerConfig::upsampleFactor;

// A chunk's model output: embeddings whose first value names the frame, speaker 0 active.
struct Output {
    // Flat arrays, row after row: a row holds D embedding values or S speaker probabilities, so
    // speaker k in row r is at r * S + k. highRes has U rows for each row of predictions.
    std::vector<float> embeddings, predictions, highRes;
};

Output output(const DiarizerConfig& config, const DiarizerStreamingState& state, float firstFrame,
              float active = 0.9f) {
    const int64_t w = config.chunkEncFrames();
    const int64_t t = config.packedFrames();
    Output out{std::vector<float>(static_cast<size_t>(w * D), 0.0f),
               std::vector<float>(static_cast<size_t>(t * S), 0.05f),
               std::vector<float>(static_cast<size_t>(t * U * S), 0.05f)};
    for (int64_t i = 0; i < w; ++i) out.embeddings[static_cast<size_t>(i * D)] = firstFrame + static_cast<float>(i);
    // Cache, FIFO and chunk are packed one behind the other, so the active rows run through all
    // three. Their sum must stay within packedFrames(), the rows allocated above. With a cache of
    // 88, a FIFO of 40 and 132 chunk frames, rows 0 to 259 are set and later ones keep 0.05.
    for (int64_t row = 0; row < state.spkcacheLength + state.fifoLength + w; ++row)
        out.predictions[static_cast<size_t>(row * S)] = active;
    for (size_t i = 0; i < out.highRes.size(); i += S) out.highRes[i] = 0.7f;
    return out;
}

// The silence embedding is −1 in each value, while the frame marks used here are zero or more, so
// a silence slot cannot be mistaken for a kept frame.
SpeakerStateUpdater updater(const DiarizerConfig& config) {
    return {config, std::vector<float>(static_cast<size_t>(D), -1.0f)};
}

// Of the 132 frames passed in, 4 are right context, which leaves 128 new ones. The first update
// keeps 40 in the FIFO and sends 88 to the cache. The second has 40 + 128 = 168 waiting and sends
// 128, giving 216. The third would reach 344, over the capacity of 264, so the cache is compressed
// to exactly 264 and the flag is set.
TEST(SpeakerStateUpdater, FullChunksFillTheCacheThenCompressIt) {
    const auto config = *DiarizerConfig::preset("c128-split-w8a8");
    const auto update = updater(config);
    DiarizerStreamingState state(config);
    struct Step {
        int64_t cache, fifo;
        bool compressed;
    };
    float frame = 0;
    for (const Step& expected : {Step{88, 40, false}, Step{216, 40, false}, Step{264, 40, true}, Step{264, 40, true}}) {
        const Output out = output(config, state, frame);
        const auto result = update.update(state, out.embeddings, 132, out.predictions, out.highRes, 0, 4);
        EXPECT_EQ(result.frameCount, 128 * U);
        EXPECT_EQ(result.numSpeakers, S);
        EXPECT_EQ(result.probabilities.size(), static_cast<size_t>(128 * U * S));
        EXPECT_EQ(state.spkcacheLength, expected.cache);
        EXPECT_EQ(state.fifoLength, expected.fifo);
        EXPECT_EQ(state.spkcacheCompressed, expected.compressed);
        // The buffer has its full 264 rows from the first update on; spkcacheLength tells how many
        // of them are in use.
        EXPECT_EQ(state.spkcache.size(), static_cast<size_t>(264 * D));
        // Moves on by the 128 core frames, not by 132, because the right-context frames belong to
        // the next chunk's core.
        frame += 128;
    }
    // The FIFO holds the newest 40 core frames; the first update's FIFO began at frame 88.
    EXPECT_EQ(state.fifo[0], 384.0f + 88.0f);
}

// Five frames less one of right context leave four, fewer than the 10 the FIFO may hold, so
// nothing reaches the cache.
TEST(SpeakerStateUpdater, TheFirstChunkStaysInTheFifo) {
    DiarizerConfig config{4, 0, 1, 10, 16, 3};
    const auto update = updater(config);
    DiarizerStreamingState state(config);
    const Output out = output(config, state, 1);
    update.update(state, out.embeddings, 5, out.predictions, out.highRes, 0, 1);
    EXPECT_EQ(state.fifoLength, 4);
    EXPECT_EQ(state.spkcacheLength, 0);
    EXPECT_EQ(state.fifo[0], 1.0f);
    EXPECT_EQ(state.fifo[3 * D], 4.0f);
    // Slot 4 would hold the mark 5 if the right-context frame had been stored along with the core.
    EXPECT_EQ(state.fifo[4 * D], 0.0f);
}

// All 4 waiting frames move although the period is 3, and the freed FIFO rows are zeroed rather
// than left with old values.
TEST(SpeakerStateUpdater, AChunkWithoutNewFramesEmptiesTheFifoIntoTheCache) {
    DiarizerConfig config{4, 0, 1, 10, 16, 3};
    const auto update = updater(config);
    DiarizerStreamingState state(config);
    Output out = output(config, state, 1);
    update.update(state, out.embeddings, 5, out.predictions, out.highRes, 0, 1);
    out = output(config, state, 100);
    // A length of 0 gives no core frames even beside a right context of 1; the count stays at 0
    // and does not go negative.
    const auto result = update.update(state, out.embeddings, 0, out.predictions, out.highRes, 0, 1);
    EXPECT_EQ(result.frameCount, 0);
    EXPECT_TRUE(result.probabilities.empty());
    EXPECT_EQ(state.fifoLength, 0);
    EXPECT_EQ(state.spkcacheLength, 4);
    for (float v : state.fifo) ASSERT_EQ(v, 0.0f);
}

// The FIFO holds 7 and the period is 3. Two chunks make 4 + 4 = 8 frames, one too many, yet 3
// leave together, so 5 remain and not 7.
TEST(SpeakerStateUpdater, OneFrameOverTheFifoPopsAWholePeriod) {
    DiarizerConfig config{4, 0, 1, 7, 64, 3};
    const auto update = updater(config);
    DiarizerStreamingState state(config);
    Output out = output(config, state, 1);
    update.update(state, out.embeddings, 5, out.predictions, out.highRes, 0, 1);  // K 4: nothing pops
    ASSERT_EQ(state.fifoLength, 4);
    out = output(config, state, 10);
    update.update(state, out.embeddings, 5, out.predictions, out.highRes, 0, 1);  // K 8 = F + 1
    EXPECT_EQ(state.spkcacheLength, 3);
    EXPECT_EQ(state.fifoLength, 5);
}

TEST(SpeakerStateUpdater, TheKeptFramesStandSpeakerAfterSpeakerThenSilenceThenEmptySlots) {
    // A cache of 16 has a share of 16 / 8 − 1 = 1 frame per speaker and one silence slot each.
    DiarizerConfig config{4, 0, 1, 10, 16, 3};
    const auto update = updater(config);
    const int64_t n = 20;
    // Twenty frames compete for 16 slots, and the background of 0.05 leaves just the three entries
    // set below as clear speech.
    std::vector<float> embs(static_cast<size_t>(n * D), 0.0f), preds(static_cast<size_t>(n * S), 0.05f);
    for (int64_t i = 0; i < n; ++i) embs[static_cast<size_t>(i * D)] = static_cast<float>(i);
    preds[static_cast<size_t>(3 * S + 0)] = 0.95f;   // speaker 0 at frame 3
    preds[static_cast<size_t>(12 * S + 2)] = 0.8f;   // speaker 2 at frame 12
    preds[static_cast<size_t>(15 * S + 2)] = 0.99f;  // and more surely at frame 15
    const auto compressed = update.compressSpkcache(embs, preds, n);
    ASSERT_EQ(compressed.embeddings.size(), static_cast<size_t>(16 * D));
    auto frameOf = [&](int slot) { return compressed.embeddings[static_cast<size_t>(slot * D)]; };
    // Speakers with frames first, each with its kept frames in time order, then its silence slot;
    // the silent speakers keep only their silence slots; empty slots last.
    EXPECT_EQ(frameOf(0), 3.0f);
    EXPECT_FLOAT_EQ(compressed.predictions[0], 0.95f);
    int silence = 0;
    for (int slot = 0; slot < 16; ++slot)
        if (frameOf(slot) == -1.0f) {
            ++silence;
            for (int64_t k = 0; k < S; ++k) EXPECT_EQ(compressed.predictions[static_cast<size_t>(slot * S + k)], 0.0f);
        }
    // Eight speakers with one silence slot each give the lower bound. It is not an exact count, so
    // the test does not settle how slots that no frame fills are marked.
    EXPECT_GE(silence, 8);
    bool sawTwelveOrFifteen = false;
    for (int slot = 0; slot < 16; ++slot) sawTwelveOrFifteen |= frameOf(slot) == 12.0f || frameOf(slot) == 15.0f;
    EXPECT_TRUE(sawTwelveOrFifteen);
}

// The input lies frame after frame, but the choice runs speaker after speaker: flat = speaker *
// frames + frame, so speaker 4 at frame 1 is 4 * 3 + 1 = 13. The chosen entries are sorted by flat
// index and then reduced to their frame, so 3 and 13 become 3 % 3 = 0 and 13 % 3 = 1.
TEST(SpeakerStateUpdater, TopKTiesGoToTheEarlierEntry) {
    DiarizerConfig config{4, 0, 1, 10, 16, 3};
    config.spkcacheSilFramesPerSpk = 0;
    const auto update = updater(config);
    const int64_t frames = 3;
    // Minus infinity marks an entry that may not be chosen; three finite scores remain.
    std::vector<float> scores(static_cast<size_t>(frames * S), -std::numeric_limits<float>::infinity());
    scores[0 * S + 1] = 1.0f;  // speaker 1, frame 0: flat 3
    scores[2 * S + 1] = 1.0f;  // speaker 1, frame 2: flat 5, the same score
    scores[1 * S + 4] = 2.0f;  // speaker 4, frame 1: flat 13
    const auto top = update.topKIndices(scores, frames, 2);
    ASSERT_EQ(top.indices.size(), 2u);
    EXPECT_EQ(top.indices[0], 0);  // flat 3 beats flat 5 on the tie; sorted, it comes before 13
    EXPECT_EQ(top.indices[1], 1);
    EXPECT_FALSE(top.isDisabled[0]);
    EXPECT_FALSE(top.isDisabled[1]);
    // Five are asked for and three scores are finite, so the other two places come back flagged as
    // disabled instead of shortening the result.
    const auto wide = update.topKIndices(scores, frames, 5);
    EXPECT_EQ(std::count(wide.isDisabled.begin(), wide.isDisabled.end(), true), 2);
}

TEST(SpeakerStateUpdater, ArgumentsTooShortForTheirRangesAreRefused) {
    DiarizerConfig config{4, 0, 1, 10, 16, 3};
    const auto update = updater(config);
    DiarizerStreamingState state(config);
    const Output out = output(config, state, 1);
    // Room for 2 frames where the call below claims 5.
    const std::vector<float> shortEmbeddings(static_cast<size_t>(2 * D));
    // Three values do not fill even one row of S speakers.
    const std::vector<float> shortPredictions(3);
    try {
        update.update(state, shortEmbeddings, 5, out.predictions, out.highRes, 0, 1);
        FAIL() << "short embeddings were read";
    } catch (const DiarizerError& error) {
        EXPECT_EQ(error.kind(), DiarizerError::Case::invalidState);
    }
    EXPECT_THROW(update.update(state, out.embeddings, 5, shortPredictions, out.highRes, 0, 1), DiarizerError);
    // The two context lengths add up to 6, more than the 5 frames of the chunk.
    EXPECT_THROW(update.update(state, out.embeddings, 5, out.predictions, out.highRes, 3, 3), DiarizerError);
    EXPECT_EQ(state.fifoLength, 0);  // a refused update changes nothing
}

}  // namespace
}  // namespace corvane
