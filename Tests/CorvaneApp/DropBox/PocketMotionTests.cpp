/*
 * Samples the drop box's small animations at chosen seconds and compares them with fixed figures,
 * so no test waits for real time. Work level, pour and rays are plain functions of elapsed time.
 * Hop and shake are tracks, first built from the work state and the reduce-motion flag and then
 * asked for a value at a given second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CorvaneApp/DropBox/PocketMotion.hpp"

namespace corvane {
namespace {

using Work = DropBoxNote::Work;

// While work is going, the level rises evenly to 0.12 at 0.9 s, so 0.45 s gives half of that,
// 0.06. After that it nears 0.94 ever more slowly: 0.64 at 4.9 s. Either ending gives exactly 1,
// even as early as 0.2 s.
TEST(PocketMotionTest, WorkLevelClimbsToATenthThenCreepsAndIsFullOnceTheWorkEnds) {
    struct Case {
        Work work;
        double seconds, level, tolerance;
    };
    const Case cases[] = {
        {Work::going, -1, 0, 1e-12},     {Work::going, 0, 0, 1e-12},     {Work::going, 0.45, 0.06, 1e-12},
        {Work::going, 0.9, 0.12, 1e-12}, {Work::going, 4.9, 0.64, 0.01}, {Work::going, 60, 0.94, 1e-6},
        {Work::finished, 0.2, 1, 0},     {Work::failed, 0.2, 1, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(pocketWorkLevel(c.work, c.seconds), c.level, c.tolerance) << c.seconds;
    // The tolerance above would also accept a level slightly over 0.94; this strict check keeps
    // the approach from below, so running work never reaches its ceiling.
    EXPECT_LT(pocketWorkLevel(Work::going, 60), 0.94);
}

// A spring of duration d and bounce b is the module's spring of response d, damping 1 − b.
TEST(PocketMotionTest, SpringsOfDurationAndBounceAreTheModulesSprings) {
    EXPECT_EQ(pocketSpring(0.5, 0.15), (Spring{0.5, 0.85}));
    const PocketTrack drop = PocketPour::drop();
    // The spring's position runs from 0 towards 1, so the drop starts 12 above its rest at -12 and
    // settles at 0.
    EXPECT_DOUBLE_EQ(drop.value(0.1), -12 + 12 * springState({0.5, 0.85}, 0.1).position);
}

TEST(PocketMotionTest, PourFallsTipsPoursAndFades) {
    EXPECT_EQ(PocketPour::frameAt(-0.1), (PocketPourFrame{-12, 0, 0, 0}));  // nothing before it starts
    const PocketPourFrame start = PocketPour::frameAt(0);
    EXPECT_DOUBLE_EQ(start.shown, 0);
    EXPECT_DOUBLE_EQ(start.drop, -12);
    EXPECT_DOUBLE_EQ(PocketPour::frameAt(0.1).shown, 1);
    EXPECT_DOUBLE_EQ(PocketPour::frameAt(0.72).shown, 1);
    // The fade runs from 0.72 s to 0.9 s, and 0.81 s is its midpoint: 0.09 / 0.18 = 0.5.
    EXPECT_NEAR(PocketPour::frameAt(0.81).shown, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(PocketPour::frameAt(0.9).shown, 0);
    EXPECT_DOUBLE_EQ(PocketPour::frameAt(0.25).tilt, 0);
    EXPECT_LT(PocketPour::frameAt(0.45).tilt, -60);  // turning counter-clockwise
    EXPECT_DOUBLE_EQ(PocketPour::frameAt(0.4).stream, 0);
    EXPECT_DOUBLE_EQ(PocketPour::frameAt(0.55).stream, 1);
    EXPECT_DOUBLE_EQ(PocketPour::frameAt(0.8).stream, 1);
    EXPECT_NEAR(PocketPour::frameAt(0.9).stream, 0, 1e-12);
    EXPECT_NEAR(PocketPour::duration(), 0.9, 1e-12);
    EXPECT_DOUBLE_EQ(PocketPour::frameAt(5).shown, 0);
}

TEST(PocketMotionTest, RaysBurstOutOnceAndSnapBackWithoutAFlash) {
    EXPECT_DOUBLE_EQ(PocketRays::opacity(PocketRays::t(false, 0)), 0);
    const double half = PocketRays::t(true, 0.3);
    EXPECT_NEAR(half, 0.5, 1e-12);
    EXPECT_NEAR(PocketRays::opacity(half), 1, 1e-12);
    // The radius grows evenly from 20 to 29 over the 0.6 s run, so halfway it is 20 + 9 × 0.5 =
    // 24.5, just where the opacity peaks.
    EXPECT_NEAR(PocketRays::radius(half), 24.5, 1e-12);
    EXPECT_DOUBLE_EQ(PocketRays::t(true, 0.6), 1);
    EXPECT_DOUBLE_EQ(PocketRays::opacity(1), 0);
    // Back to false from the end: t falls to 0 in 0.01 s.
    EXPECT_DOUBLE_EQ(PocketRays::t(false, 0.01, 1), 0);
    EXPECT_DOUBLE_EQ(PocketRays::radius(0), 20);
    EXPECT_DOUBLE_EQ(PocketRays::radius(1), 29);
    for (int i = 0; i < PocketRays::strokes; ++i) EXPECT_DOUBLE_EQ(PocketRays::angle(i), 30 + 60 * i);
}

TEST(PocketMotionTest, HopAndShakeOnlyForTheirEndingAndNeverWithReduceMotion) {
    const PocketTrack hop = pocketHop(Work::finished, false);
    EXPECT_NEAR(hop.duration(), 0.5, 1e-12);
    double lowest = 0;
    for (double t = 0; t <= 0.5; t += 0.005) lowest = std::min(lowest, hop.value(t));
    EXPECT_LT(lowest, -4);  // the spring is cut off at 0.16 s on its way to -7
    EXPECT_GT(lowest, -8);
    EXPECT_NEAR(hop.value(0.5), 0, 0.5);

    const PocketTrack shake = pocketShake(Work::failed, false);
    // Each pair is a time in seconds and the offset reached then; the swings shrink from 3 to 2
    // and end at rest.
    const double stops[][2] = {{0.07, -3}, {0.16, 3}, {0.24, -2}, {0.32, 2}, {0.39, 0}};
    for (const auto& stop : stops) EXPECT_NEAR(shake.value(stop[0]), stop[1], 1e-9) << stop[0];

    for (bool reduce : {false, true})
        for (Work work : {Work::going, Work::finished, Work::failed}) {
            // Skips the endings that may really move. What is left must stay still: going work in
            // both modes, and each ending under reduced motion.
            if (!reduce && work != Work::going) continue;
            for (double t : {0.0, 0.07, 0.16, 0.3}) {
                EXPECT_DOUBLE_EQ(pocketHop(work, reduce).value(t), 0);
                EXPECT_DOUBLE_EQ(pocketShake(work, reduce).value(t), 0);
            }
        }
    // Both times are moments when the matching ending is in motion, so a zero here shows that the
    // other ending has no movement at all.
    EXPECT_DOUBLE_EQ(pocketShake(Work::finished, false).value(0.07), 0);
    EXPECT_DOUBLE_EQ(pocketHop(Work::failed, false).value(0.16), 0);
}

}  // namespace
}  // namespace corvane
