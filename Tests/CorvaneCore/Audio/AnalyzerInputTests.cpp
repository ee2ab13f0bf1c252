// The analyzer's buffers: their two sample kinds, their level and their shared samples.
#include <gtest/gtest.h>

#include "Audio/AnalyzerInput.hpp"

namespace corvane {
namespace {

const AnalyzerFormat kAnalyzerFloat{16000, 1, AnalyzerFormat::Sample::float32};
const AnalyzerFormat kAnalyzerInt16{16000, 1, AnalyzerFormat::Sample::int16};

TEST(AnalyzerInputValue, SixteenBitSamplesAreScaledRoundedAndLimited) {
    // The expected numbers fit a factor of 32768: 1.0 gives 32768 and is limited to 32767, -1.0
    // just fits, and 0.00002 gives about 0.66, which rounds to 1 where truncation would give 0.
    const auto input = AnalyzerInput::fromFloats(kAnalyzerInt16, {1.0F, -1.0F, 0.5F, 0.0F, 2.0F, 0.00002F});
    // Stops the test on null, because the pointer is read below.
    ASSERT_NE(input.int16s(), nullptr);
    EXPECT_EQ(input.floats(), nullptr);
    const std::vector<int16_t> expected = {32767, -32768, 16384, 0, 32767, 1};
    EXPECT_EQ(std::vector<int16_t>(input.int16s(), input.int16s() + 6), expected);
    EXPECT_EQ(input.frames, 6);
}

TEST(AnalyzerInputValue, TheLevelReadsTheFirstChannelOfEitherKind) {
    const struct {
        AnalyzerFormat format;
        std::vector<float> values;
        // The signed values cancel out in the first two rows, so the level has to come from their
        // size. For 16-bit samples full scale is 32767, which makes 0.5 read back as about
        // 0.500015.
        float level;
    } cases[] = {
        {kAnalyzerFloat, {0.5F, -0.5F, 0.5F, -0.5F}, 0.5F},
        {kAnalyzerInt16, {0.5F, -0.5F}, 16384.0F / 32767.0F},
        {{48000, 2, AnalyzerFormat::Sample::float32}, {0.3F, 1.0F, -0.3F, 1.0F}, 0.3F},  // the right one is left out
        {{48000, 2, AnalyzerFormat::Sample::int16}, {0.0F, 1.0F}, 0.0F},
        {kAnalyzerFloat, {}, 0.0F},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AnalyzerInput::fromFloats(c.format, c.values).level(), c.level, 1e-6) << c.format.description();
}

TEST(AnalyzerInputValue, SilenceAndAStartShareTheSamples) {
    const auto silence = AnalyzerInput::silence({8000, 2, AnalyzerFormat::Sample::int16}, 5);
    EXPECT_EQ(silence.frames, 5);
    // Five frames of two channels give five values here, not ten.
    EXPECT_EQ(silence.firstChannel(), std::vector<float>(5, 0.0F));
    // A negative length is treated as empty.
    EXPECT_EQ(AnalyzerInput::silence(kAnalyzerFloat, -3).frames, 0);
    const auto sound = AnalyzerInput::fromFloats(kAnalyzerFloat, {0.25F, 0.5F});
    // Only the start time differs in the result; equal pointers show that no samples were copied.
    const auto later = sound.startingAt(2.5);
    EXPECT_EQ(later.start, 2.5);
    EXPECT_EQ(later.floats(), sound.floats()) << "one buffer for every reader";
    EXPECT_EQ(kAnalyzerInt16.description(), "16000 Hz, 1 ch, int16");
    EXPECT_TRUE(kAnalyzerInt16.isSixteenKilohertzMono());
    EXPECT_FALSE((AnalyzerFormat{16000, 2}).isSixteenKilohertzMono());
}

}  // namespace
}  // namespace corvane
