/*
 * Checks that samples appended in pieces of any size come out as consecutive frames of a fixed
 * length. Samples that don't fill a frame wait inside the accumulator for the next append, or are
 * dropped by reset. Each append pulls its samples from a function of the index and hands full
 * frames to a sink.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Audio/FrameAccumulator.hpp"

namespace corvane {
namespace {

// Copies each frame out of the span, so the checks don't depend on the accumulator's buffer after
// the call. The sink holds a pointer to this object, which must outlive it.
struct Frames {
    std::vector<std::vector<float>> seen;
    auto sink() {
        return [this](std::span<const float> frame) { seen.emplace_back(frame.begin(), frame.end()); };
    }
};

TEST(FrameAccumulator, FrameCountBelowOneMakesFramesOfOneSample) {
    for (std::ptrdiff_t count : {0, -3}) {
        FrameAccumulator accumulator(count);
        Frames frames;
        accumulator.append(
            3, [](std::ptrdiff_t i) { return float(i) + 1; }, frames.sink());
        EXPECT_EQ(accumulator.frameCount(), 1);
        ASSERT_EQ(frames.seen.size(), 3U);
        EXPECT_EQ(frames.seen[2], std::vector<float>{3});
    }
}

TEST(FrameAccumulator, CutsConsecutiveFramesAndKeepsTheRest) {
    FrameAccumulator accumulator(1024);
    Frames frames;
    int next = 0;
    // Ignores the index, which starts again at 0 with each append, and counts on by itself, so a
    // lost or repeated sample shows up in the values.
    auto counting = [&next](std::ptrdiff_t) { return float(next++); };
    // 2500 samples make two frames of 1024 with 452 left over; the 572 appended next complete the
    // third exactly.
    accumulator.append(2500, counting, frames.sink());
    ASSERT_EQ(frames.seen.size(), 2U);
    EXPECT_EQ(accumulator.filled(), 452);
    EXPECT_EQ(frames.seen[0].front(), 0);
    EXPECT_EQ(frames.seen[1].front(), 1024);
    EXPECT_EQ(frames.seen[1].back(), 2047);
    accumulator.append(572, counting, frames.sink());
    ASSERT_EQ(frames.seen.size(), 3U);
    EXPECT_EQ(accumulator.filled(), 0);
    EXPECT_EQ(frames.seen[2].front(), 2048);
    EXPECT_EQ(frames.seen[2].back(), 3071);
}

TEST(FrameAccumulator, NothingOrNegativeCountsDoNothingAndResetForgetsThePartialFrame) {
    FrameAccumulator accumulator(4);
    Frames frames;
    auto ones = [](std::ptrdiff_t) { return 1.0f; };
    accumulator.append(0, ones, frames.sink());
    accumulator.append(-5, ones, frames.sink());
    EXPECT_EQ(accumulator.filled(), 0);
    accumulator.append(3, ones, frames.sink());
    // Without the reset, the three waiting ones would be completed by the next sample and a frame
    // would appear too early.
    accumulator.reset();
    accumulator.append(
        3, [](std::ptrdiff_t i) { return float(i) + 5; }, frames.sink());
    EXPECT_TRUE(frames.seen.empty());
    accumulator.append(
        1, [](std::ptrdiff_t) { return 9.0f; }, frames.sink());
    ASSERT_EQ(frames.seen.size(), 1U);
    EXPECT_EQ(frames.seen[0], (std::vector<float>{5, 6, 7, 9}));
}

}  // namespace
}  // namespace corvane
