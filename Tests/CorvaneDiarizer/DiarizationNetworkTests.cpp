/*
 * Drives DiarizerModels over a fake network that records its inputs and answers with a value
 * computed from row and speaker. One run packs the cached rows, the FIFO rows and the projected
 * chunk into a single fixed-length input, then reads predictions back at two rates. The marker
 * values put in each part show where every block landed. Further tests vary the type, row stride
 * and ownership of the outputs, make runs fail, and pass arguments that must be refused before the
 * network is used. A rig's network and config must be adjusted before build() and the run that
 * depend on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/DiarizerModels.hpp"
#include "Support/Fakes/Diarization/FakeDiarizationNetwork.hpp"

namespace corvane {
namespace {

using Type = NetworkArray::Type;
constexpr int64_t kNetDims = DiarizerConfig::preEncoderDims;
constexpr int64_t kNetSpeakers = DiarizerConfig::numSpeakers;

DiarizerConfig networkConfig() { return *DiarizerConfig::preset("c128-split-w8a8"); }

// Input component r goes to embedding component r for the first 512 components, so each chunk
// embedding is the first half of its eight mel frames.
std::vector<float> identityProjection() {
    // The matrix has 1024 rows, one per input component. Rows 512 to 1023 stay zero, which drops
    // the second half of the eight mel frames.
    std::vector<float> projection(static_cast<size_t>(1024 * kNetDims), 0.0f);
    for (int64_t r = 0; r < kNetDims; ++r) projection[static_cast<size_t>(r * kNetDims + r)] = 1.0f;
    return projection;
}

// The network pointer is shared with the models, so a test can change the fake's behaviour and
// read its recorded runs afterwards.
struct NetworkRig {
    std::shared_ptr<test::FakeDiarizationNetwork> network = std::make_shared<test::FakeDiarizationNetwork>();
    DiarizerConfig config = networkConfig();
    std::unique_ptr<DiarizerModels> models;
    std::vector<float> chunk;

    NetworkRig() : chunk(static_cast<size_t>(networkConfig().chunkEncFrames() * 1024)) {
        // Values run from 1 to 997 and are never zero, so chunk data cannot be taken for padding.
        // As 997 does not divide the 1024-value row, neighbouring rows start at different values
        // and a shifted row shows up.
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<float>(i % 997) + 1.0f;
    }
    // Reads config at the time of the call. The returned reference belongs to the rig, and a
    // second build() destroys the models it refers to.
    DiarizerModels& build() {
        models =
            std::make_unique<DiarizerModels>(config, network, std::vector<float>(kNetDims, 0.5f), identityProjection());
        return *models;
    }
};

// Marks only the first component of each row: cache row r holds -(r + 1) and FIFO row r holds -100
// - r. The lengths, not the buffers, say how many rows count.
DiarizerStreamingState stateWith(const DiarizerConfig& config, int64_t cacheRows, int64_t fifoRows) {
    DiarizerStreamingState state(config);
    for (int64_t r = 0; r < cacheRows; ++r)
        state.spkcache[static_cast<size_t>(r * kNetDims)] = -1.0f - static_cast<float>(r);
    for (int64_t r = 0; r < fifoRows; ++r)
        state.fifo[static_cast<size_t>(r * kNetDims)] = -100.0f - static_cast<float>(r);
    state.spkcacheLength = cacheRows;
    state.fifoLength = fifoRows;
    return state;
}

TEST(DiarizationNetwork, TheCacheFifoAndChunkArePackedWithTheirBiasAndMask) {
    struct Case {
        int64_t cacheRows, fifoRows, melFrames, encoderFrames;
    };
    // Encoder frames are mel frames divided by eight, rounded up: 1056 gives 132, 17 gives 3 and 1
    // gives 1. The last case has cached rows and no new audio.
    for (const Case c : {Case{0, 0, 1056, 132}, Case{3, 2, 17, 3}, Case{264, 40, 1, 1}, Case{5, 0, 0, 0}}) {
        NetworkRig rig;
        DiarizerModels& models = rig.build();
        const auto out =
            models.runSplit(rig.chunk, c.melFrames, stateWith(rig.config, c.cacheRows, c.fifoRows), rig.config);
        EXPECT_EQ(out.chunkLength, c.encoderFrames);
        ASSERT_EQ(rig.network->runs.size(), 1u);
        auto& inputs = rig.network->runs[0].inputs;
        // The packed length is the same for each case, however few rows are filled; the bias and
        // the mask tell the network which rows are real.
        const int64_t t = rig.config.packedFrames();
        ASSERT_EQ(inputs.at("packed").shape, (std::vector<int64_t>{1, t, kNetDims}));
        ASSERT_EQ(inputs.at("attn_bias").shape, (std::vector<int64_t>{1, 1, 1, t}));
        ASSERT_EQ(inputs.at("output_mask").shape, (std::vector<int64_t>{1, t, 1}));
        const float* packed = inputs.at("packed").floats();
        const int64_t filled = c.cacheRows + c.fifoRows + c.encoderFrames;
        if (c.cacheRows > 0) {
            // The last of n cache rows holds -n: with three rows, row 2 starts with -3.
            EXPECT_EQ(packed[(c.cacheRows - 1) * kNetDims], -static_cast<float>(c.cacheRows));
        }
        if (c.fifoRows > 0) {
            // The FIFO follows the last valid cache row directly, at row 3 when three are cached,
            // with no gap up to the cache's capacity.
            EXPECT_EQ(packed[c.cacheRows * kNetDims], -100.0f);
        }
        if (c.encoderFrames > 0) {
            // The first chunk row is the first 512 values of its mel frames, through the projection.
            EXPECT_EQ(packed[(c.cacheRows + c.fifoRows) * kNetDims + 7], rig.chunk[7]);
            // The whole chunk window is projected and returned, even when only one or three of its
            // 132 rows count. Callers must use chunkLength to know where the valid rows end.
            EXPECT_EQ(out.chunkEmbeddings[static_cast<size_t>(131 * kNetDims + 3)], rig.chunk[131 * 1024 + 3]);
        }
        for (int64_t i = filled * kNetDims; i < t * kNetDims; ++i) ASSERT_EQ(packed[i], 0.0f) << i;
        for (int64_t i = 0; i < t; ++i) {
            // The bias is added to attention scores, so 0 leaves a row alone and -30000 all but
            // removes it. The value also fits a 16-bit float, whose largest finite value is 65504.
            ASSERT_EQ(inputs.at("attn_bias").floats()[i], i < filled ? 0.0f : -30000.0f) << i;
            ASSERT_EQ(inputs.at("output_mask").floats()[i], i < filled ? 1.0f : 0.0f) << i;
        }
        // Masked rows answer zero; the last filled one is read back at both rates.
        if (filled > 0) {
            EXPECT_FLOAT_EQ(out.predictions[static_cast<size_t>((filled - 1) * kNetSpeakers + 5)],
                            test::FakeDiarizationNetwork::answer(filled - 1, 5));
            // Each packed row has eight high-resolution rows, and this reads the last of them,
            // (filled - 1) * 8 + 7.
            EXPECT_FLOAT_EQ(out.highResPredictions[static_cast<size_t>(((filled - 1) * 8 + 7) * kNetSpeakers + 5)],
                            test::FakeDiarizationNetwork::answer(filled - 1, 5));
        }
        // Reads the first row past the filled ones, so a case must leave at least one row free.
        // The fullest here is 264 + 40 + 1 = 305 rows.
        EXPECT_EQ(out.predictions[static_cast<size_t>(filled * kNetSpeakers + 2)], 0.0f);
    }
}

TEST(DiarizationNetwork, OutputsAreReadBackWhateverTheirTypeAndRows) {
    struct Case {
        const char* name;
        std::optional<Type> declared;  // the type the network declares for both outputs
        // When true, the fake writes into the buffers handed to it; when false, it returns arrays
        // of its own, with the type and padding given below.
        bool writeBackings;
        Type returned;
        // Extra values at the end of each returned row. The reader has to step by the array's real
        // stride, since stepping by the speaker count would drift further with each row.
        int64_t padding;
        float tolerance;
        float scale;
    };
    const Case cases[] = {
        {"32-bit backings", Type::float32, true, Type::float32, 0, 0.0f, 1.0f},
        {"16-bit backings", Type::float16, true, Type::float32, 0, 1e-3f, 1.0f},
        {"undeclared: 16-bit backings", std::nullopt, true, Type::float32, 0, 1e-3f, 1.0f},
        {"32-bit outputs, padded rows", Type::float32, false, Type::float32, 3, 0.0f, 1.0f},
        {"16-bit outputs, padded rows", Type::float32, false, Type::float16, 5, 1e-3f, 1.0f},
        {"64-bit outputs, one at a time", Type::float32, false, Type::float64, 0, 0.0f, 1.0f},
        {"whole-number outputs, one at a time", Type::float32, false, Type::int32, 2, 1.0f, 1024.0f},
    };
    for (const Case& c : cases) {
        NetworkRig rig;
        if (c.declared) rig.network->declared = {{"speaker_preds", *c.declared}, {"speaker_preds_10ms", *c.declared}};
        rig.network->writeBackings = c.writeBackings;
        rig.network->returnedType = c.returned;
        rig.network->rowPadding = c.padding;
        const auto out = rig.build().runSplit(rig.chunk, 1056, stateWith(rig.config, 40, 10), rig.config);
        // 40 cache, 10 FIFO and 132 chunk rows make 182, so row 0 comes from the cache, while rows
        // 77 and 181 come from the chunk.
        const int64_t filled = 40 + 10 + 132;
        ASSERT_EQ(out.predictions.size(), static_cast<size_t>(rig.config.packedFrames() * kNetSpeakers)) << c.name;
        for (int64_t row : {int64_t{0}, int64_t{77}, filled - 1})
            for (int64_t k : {int64_t{0}, int64_t{3}, int64_t{7}}) {
                const float expected = c.scale * test::FakeDiarizationNetwork::answer(row, k);
                // The tolerance is absolute for expected values up to 1 and grows in proportion
                // above that.
                EXPECT_NEAR(out.predictions[static_cast<size_t>(row * kNetSpeakers + k)], expected,
                            c.tolerance * std::max(1.0f, expected))
                    << c.name << " row " << row << " speaker " << k;
                EXPECT_NEAR(out.highResPredictions[static_cast<size_t>((row * 8 + 4) * kNetSpeakers + k)], expected,
                            c.tolerance * std::max(1.0f, expected))
                    << c.name << " row " << row << " speaker " << k;
            }
        EXPECT_EQ(out.predictions.back(), 0.0f) << c.name;  // the padding never shows
    }
}

TEST(DiarizationNetwork, AFailureWithBackingsIsRetriedWithoutThemForGood) {
    NetworkRig rig;
    // One failure is enough: the first call runs twice, with and then without backings, and still
    // returns a result. The second call goes straight to running without them, which makes three
    // runs in all.
    rig.network->failuresWithBackings = 1;
    DiarizerModels& models = rig.build();
    const auto out = models.runSplit(rig.chunk, 1056, stateWith(rig.config, 0, 0), rig.config);
    EXPECT_FLOAT_EQ(out.predictions[static_cast<size_t>(2 * kNetSpeakers + 1)],
                    test::FakeDiarizationNetwork::answer(2, 1));
    EXPECT_FALSE(models.usesBackings());
    models.runSplit(rig.chunk, 1056, stateWith(rig.config, 0, 0), rig.config);
    ASSERT_EQ(rig.network->runs.size(), 3u);
    EXPECT_TRUE(rig.network->runs[0].withBackings);
    EXPECT_FALSE(rig.network->runs[1].withBackings);
    EXPECT_FALSE(rig.network->runs[2].withBackings);
}

TEST(DiarizationNetwork, ShortOutputsAndWrongArgumentsAreRefused) {
    auto errorOf = [](auto&& call) -> std::pair<DiarizerError::Case, std::string> {
        try {
            call();
        } catch (const DiarizerError& error) {
            return {error.kind(), error.message()};
        }
        // Reached when nothing was thrown. The message matches none of the expected ones, so a
        // missing error fails the comparison even where invalidState is the expected kind.
        return {DiarizerError::Case::invalidState, "no error"};
    };
    using C = DiarizerError::Case;
    {
        NetworkRig rig;
        rig.network->writeBackings = false;
        // The output comes back one row short: 436 rows of 8 speakers are 3488 values, and 435
        // rows are 3480.
        rig.network->rowShort = true;
        DiarizerModels& models = rig.build();
        EXPECT_EQ(errorOf([&] { models.runSplit(rig.chunk, 1056, stateWith(rig.config, 0, 0), rig.config); }),
                  std::make_pair(C::inferenceFailed, std::string("speaker_preds has 3480 values, expected 3488")));
    }
    {
        NetworkRig rig;
        DiarizerModels& models = rig.build();
        EXPECT_EQ(errorOf([&] {
                      models.runSplit(std::span<const float>(rig.chunk).first(1000), 1056, stateWith(rig.config, 0, 0),
                                      rig.config);
                  }),
                  std::make_pair(C::invalidState, std::string("the chunk is shorter than its window")));
        DiarizerStreamingState overfull = stateWith(rig.config, 0, 0);
        // Only the length is raised and the buffer keeps its size, so the check has to come before
        // any row is copied.
        overfull.fifoLength = rig.config.fifoLen + 1;
        EXPECT_EQ(errorOf([&] { models.runSplit(rig.chunk, 1056, overfull, rig.config); }),
                  std::make_pair(C::invalidState, std::string("the cache or FIFO length is out of range")));
    }
    {
        NetworkRig rig;
        // The constructor throws, so the preset is refused at load time and the rig's models stay
        // empty.
        rig.config = *DiarizerConfig::preset("fast128");
        EXPECT_EQ(errorOf([&] { rig.build(); }),
                  std::make_pair(C::modelLoadFailed, std::string("only split-graph presets are supported")));
    }
}

TEST(DiarizationNetwork, HalfFloatsConvertBothWays) {
    struct Case {
        uint16_t half;
        float value;
    };
    // The table covers zero, a negative, the smallest subnormal (2^-24), the largest finite value
    // and infinity. For 0x3555 the exponent gives 1/4 and the fraction 341/1024, so the value is
    // 0.25 * 1.33301 = 0.33325.
    for (const Case c : {Case{0x0000, 0.0f}, Case{0x3c00, 1.0f}, Case{0xc000, -2.0f}, Case{0x3555, 0.33325195f},
                         Case{0x0001, 5.9604645e-08f}, Case{0x7bff, 65504.0f}, Case{0x7c00, INFINITY}}) {
        EXPECT_EQ(halfToFloat(c.half), c.value) << c.half;
        EXPECT_EQ(floatToHalf(c.value), c.half) << c.value;
    }
    // NaN never compares equal, not even to itself, so it cannot go in the table.
    EXPECT_TRUE(std::isnan(halfToFloat(0x7e00)));
    // A third needs a fraction of 341.33/1024, and the nearest half float has 341, which is 0x155.
    EXPECT_EQ(floatToHalf(1.0f / 3.0f), 0x3555);
}

}  // namespace
}  // namespace corvane
