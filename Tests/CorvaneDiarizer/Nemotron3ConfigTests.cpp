/*
 * Pins the presets of Nemotron3Config, the sizes of a new streaming state and the wording of the
 * errors. A preset is looked up by name and compared with literals or with the factory that should
 * give an equal config. The -int8 form of a name is checked against its base preset, from which it
 * may differ in the model file name alone.
 */
#include <gtest/gtest.h>

#include "CorvaneDiarizer/Nemotron3Config.hpp"
#include "CorvaneDiarizer/Nemotron3Error.hpp"

namespace corvane {
namespace {

TEST(Nemotron3Config, TheCallPresetHasItsShapes) {
    const auto config = Nemotron3Config::preset("c128-split-w8a8");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->chunkLen, 128);
    EXPECT_EQ(config->chunkRightContext, 4);
    EXPECT_EQ(config->fifoLen, 40);
    EXPECT_EQ(config->spkcacheLen, 264);
    EXPECT_EQ(config->spkcacheUpdatePeriod, 40);
    EXPECT_TRUE(config->splitGraph);
    // Derived from the fields above: 128 + 4 = 132 encoder frames, times 8 = 1056 mel frames, and
    // 264 + 40 + 132 = 436 packed frames.
    EXPECT_EQ(config->chunkEncFrames(), 132);
    EXPECT_EQ(config->chunkMelFrames(), 1056);
    EXPECT_EQ(config->packedFrames(), 436);
    // Both durations come to 0.08 seconds a frame: 128 frames are 10.24 and 132 are 10.56.
    EXPECT_DOUBLE_EQ(config->chunkSeconds(), 10.24);
    EXPECT_DOUBLE_EQ(config->latencySeconds(), 10.56);
    EXPECT_EQ(config->hubSubdirectory(), "split");
    EXPECT_EQ(config->modelFileName, "Nemotron3Diarizer_c128_split_w8a8.mlmodelc");
}

TEST(Nemotron3Config, TheOfflinePresetKeepsTheSeconds64BitArithmeticGives) {
    const Nemotron3Config offline = Nemotron3Config::offline();
    EXPECT_EQ(offline.chunkSeconds(), 27.2);
    // EXPECT_EQ allows no rounding slack, so a calculation in float, or one that lands on the
    // double nearest 30.4, fails.
    EXPECT_EQ(offline.latencySeconds(), 30.400000000000002);
    EXPECT_EQ(offline.hubSubdirectory(), "monolithic/v2");
    EXPECT_EQ(Nemotron3Config::preset("offline"), offline);
}

TEST(Nemotron3Config, PresetsAreFoundByTheirExactLookupNames) {
    struct Case {
        const char* name;
        bool found;
    };
    // The last two rows end in -int8 with no known preset name before it, so the ending alone must
    // not make a name valid.
    for (const Case& c : std::initializer_list<Case>{{"verylow", true},
                                                     {"ultra", true},
                                                     {"fast", true},
                                                     {"c256-split", true},
                                                     {"veryLow", false},
                                                     {"ultraLow", false},
                                                     {"Fast", false},
                                                     {"", false},
                                                     {"-int8", false},
                                                     {"nothing-int8", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Nemotron3Config::preset(c.name).has_value(), c.found);
    }
    EXPECT_EQ(Nemotron3Config::preset("verylow"), Nemotron3Config::veryLow());
    EXPECT_EQ(Nemotron3Config::preset("ultra"), Nemotron3Config::ultraLow());
}

TEST(Nemotron3Config, AnInt8NameKeepsItsRowButTheModelFile) {
    for (const char* name : {"fast", "c128-split-w8a8"}) {
        SCOPED_TRACE(name);
        auto base = Nemotron3Config::preset(name);
        auto eight = Nemotron3Config::preset(std::string(name) + "-int8");
        ASSERT_TRUE(base && eight);
        // Cuts the 9 characters of .mlmodelc, so that a name ending in _w8a8.mlmodelc becomes
        // _w8a8_int8.mlmodelc.
        const std::string stem = base->modelFileName.substr(0, base->modelFileName.size() - 9);
        EXPECT_EQ(eight->modelFileName, stem + "_int8.mlmodelc");
        // Levels the one field that may differ, so that comparing the whole configs covers the
        // rest.
        eight->modelFileName = base->modelFileName;
        EXPECT_EQ(*eight, *base);
    }
}

TEST(Nemotron3Config, ANewStateIsZeroesOfTheConfiguredSizes) {
    for (const Nemotron3Config& config : {Nemotron3Config::fast(), Nemotron3Config::low()}) {
        const Nemotron3StreamingState state(config);
        // 264 cache frames of 512 values are 135168, and 264 of 8 are 2112. The fifo sizes follow
        // each preset's own fifoLen instead.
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

TEST(Nemotron3Error, ItsTextIsThePrefixAndTheMessage) {
    EXPECT_STREQ(Nemotron3Error(Nemotron3Error::Case::modelLoadFailed, "no file").what(),
                 "Failed to load Nemotron 3 diarization model: no file");
    EXPECT_STREQ(Nemotron3Error(Nemotron3Error::Case::inferenceFailed, "x").what(),
                 "Nemotron 3 diarization inference failed: x");
    // An empty message still leaves the prefix with its colon and trailing space.
    const Nemotron3Error empty(Nemotron3Error::Case::invalidState, "");
    EXPECT_STREQ(empty.what(), "Invalid Nemotron 3 diarization state: ");
    EXPECT_EQ(empty.kind(), Nemotron3Error::Case::invalidState);
}

}  // namespace
}  // namespace corvane
