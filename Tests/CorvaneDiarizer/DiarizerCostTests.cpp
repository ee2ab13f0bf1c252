#include <gtest/gtest.h>

#include <cstdio>

#include "DiarizerCostRuns.hpp"
#include "Support/VoiceEncoderFile.hpp"

namespace corvane {
namespace {

// Two hours of bursts of two buzzing "voices" and silence, fed in 100 ms pieces as the voices
// listener does: what the front end keeps stays bounded, the speaker cache stays full once full,
// and every 10 ms frame gets its probabilities. The processor share of the same stream is
// scripts/bench-diarizer's: it depends on how busy the machine is.
TEST(DiarizerCost, TwoHoursStayBounded) {
    const test::DiarizerCost cost = test::buzzingVoices(2 * 3600, false);
    std::printf("two hours: at most %zu samples, %zu frames kept; %lld frames\n", cost.mostSamples, cost.mostFrames,
                static_cast<long long>(cost.frames));
    EXPECT_LE(cost.mostSamples, cost.windowSamples);
    EXPECT_LE(cost.mostFrames, cost.windowFrames);
    EXPECT_TRUE(cost.cacheFilled);
    EXPECT_EQ(cost.cacheDropsAfterFilling, 0);
    EXPECT_EQ(cost.frames, cost.expectedFrames);
}

// Ten minutes of real speech with hardly a pause, heard by the trained speaker encoder: most frames
// carry a voice, and what the front end keeps for it stays one window's samples. Its share of a
// processor while someone speaks is scripts/bench-diarizer's.
TEST(DiarizerCost, TenMinutesOfSpeechKeepTheEncoderBounded) {
    const test::VoiceEncoderFolder found = test::voiceEncoderFolder();
    ASSERT_TRUE(found) << found.why;
    std::string why;
    const auto cost = test::speechToTheEncoder(found.folder, 600, false, &why);
    ASSERT_TRUE(cost) << why;
    std::printf("ten minutes of speech: at most %zu samples kept; %lld of %lld frames spoken\n", cost->mostSamples,
                static_cast<long long>(cost->spokenFrames), static_cast<long long>(cost->frames));
    EXPECT_GT(cost->spokenFrames, cost->frames / 2);
    EXPECT_LE(cost->mostSamples, cost->encoderSamples);
}

}  // namespace
}  // namespace corvane
