/*
 * Pins the numbers that the diarizer's presets, a new streaming state and its errors must give. A
 * preset is reached by lookup name or by factory function, and where both are tried they have to
 * yield equal configs. Derived sizes and durations are compared with literals, so a changed field
 * or formula shows here.
 */
#include <gtest/gtest.h>

#include "CorvaneDiarizer/DiarizerConfig.hpp"
#include "CorvaneDiarizer/DiarizerError.hpp"

namespace corvane {
namespace {

TEST(DiarizerConfig, TheCallPresetHasItsShapes) {
    const auto config = DiarizerConfig::preset("c128-split-w8a8");
    // Stops the test on an unknown name, since the lines below dereference the optional.
    ASSERT_TRUE(config);
    EXPECT_EQ(config->chunkLen, 128);
    EXPECT_EQ(config->chunkRightContext, 4);
    EXPECT_EQ(config->fifoLen, 40);
    EXPECT_EQ(config->spkcacheLen, 264);
    EXPECT_EQ(config->spkcacheUpdatePeriod, 40);
    // The chunk and its right context: 128 + 4 = 132, and eight mel frames for each of them make
    // 1056.
    EXPECT_EQ(config->chunkEncFrames(), 132);
    EXPECT_EQ(config->chunkMelFrames(), 1056);
    // Cache, fifo and chunk with its context laid end to end: 264 + 40 + 132 = 436.
    EXPECT_EQ(config->packedFrames(), 436);
    EXPECT_DOUBLE_EQ(config->chunkSeconds(), 10.24);
    EXPECT_DOUBLE_EQ(config->latencySeconds(), 10.56);
}

TEST(DiarizerConfig, TheOfflinePresetKeepsTheSeconds64BitArithmeticGives) {
    const DiarizerConfig offline = DiarizerConfig::offline();
    EXPECT_EQ(offline.chunkSeconds(), 27.2);
    // Compared exactly: this is the double just above the one nearest 30.4, so a calculation that
    // rounds otherwise fails.
    EXPECT_EQ(offline.latencySeconds(), 30.400000000000002);
    EXPECT_EQ(DiarizerConfig::preset("offline"), offline);
}

TEST(DiarizerConfig, PresetsAreFoundByTheirExactLookupNames) {
    struct Case {
        const char* name;
        bool found;
    };
    // Case matters, a factory's own spelling such as veryLow is no lookup name, and an -int8
    // ending is not understood here.
    for (const Case& c : std::initializer_list<Case>{{"verylow", true},
                                                     {"ultra", true},
                                                     {"fast", true},
                                                     {"c256-split", true},
                                                     {"veryLow", false},
                                                     {"ultraLow", false},
                                                     {"Fast", false},
                                                     {"", false},
                                                     {"fast-int8", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiarizerConfig::preset(c.name).has_value(), c.found);
    }
    EXPECT_EQ(DiarizerConfig::preset("verylow"), DiarizerConfig::veryLow());
    EXPECT_EQ(DiarizerConfig::preset("ultra"), DiarizerConfig::ultraLow());
}

TEST(DiarizerConfig, ANewStateIsZeroesOfTheConfiguredSizes) {
    for (const DiarizerConfig& config : {DiarizerConfig::fast(), DiarizerConfig::low()}) {
        const DiarizerStreamingState state(config);
        // 264 cache frames of 512 values are 135168, and 264 of 8 predictions are 2112; both
        // presets must keep that cache length.
        EXPECT_EQ(state.spkcache.size(), 135168u);
        EXPECT_EQ(state.spkcachePreds.size(), 2112u);
        EXPECT_EQ(state.fifo.size(), static_cast<size_t>(config.fifoLen * 512));
        EXPECT_EQ(state.fifoPreds.size(), static_cast<size_t>(config.fifoLen * 8));
        EXPECT_EQ(state.spkcacheLength, 0);
        EXPECT_EQ(state.fifoLength, 0);
        EXPECT_FALSE(state.spkcacheCompressed);
        for (float v : state.spkcache) ASSERT_EQ(v, 0.0f);
    }
}

TEST(DiarizerError, ItsTextIsThePrefixAndTheMessage) {
    EXPECT_STREQ(DiarizerError(DiarizerError::Case::inferenceFailed, "x").what(), "Diarization inference failed: x");
    const DiarizerError empty(DiarizerError::Case::invalidState, "");
    EXPECT_STREQ(empty.what(), "Invalid diarization state: ");
    EXPECT_EQ(empty.kind(), DiarizerError::Case::invalidState);
}

}  // namespace
}  // namespace corvane
