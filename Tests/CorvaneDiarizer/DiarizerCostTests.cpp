#include <gtest/gtest.h>

#include <cstdio>

#include "DiarizerCostRuns.hpp"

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

}  // namespace
}  // namespace corvane
