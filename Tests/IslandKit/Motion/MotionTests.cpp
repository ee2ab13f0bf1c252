/*
 * Checks the motion maths as plain functions of time, without an application object or a clock.
 * One table of spring presets drives both the full and the reduced checks, while the nudge has its
 * own cases because it ends back at 0 instead of at 1. The later tests go below the presets, to
 * single springs and timing curves, and then to the curves that add delays, repeats and keyframes
 * to them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"

namespace corvane {
namespace {

// One row per preset that travels from 0 to 1, with the numbers for its full and its reduced form.
struct SpringCase {
    Motion motion;
    double response, damping;
    int frames;  // settling duration in 1/120 s
    // Progress of the full curve after 0.1 s, given to three decimals, which is why it is compared
    // within 0.0015.
    double at100ms;
    double reducedDuration;
    bool overshoots;
};

const SpringCase kSpringCases[] = {
    {Motion::open, 0.40, 1.0, 73, 0.484, 0.30, false},
    {Motion::close, 0.32, 1.0, 61, 0.603, 0.25, false},
    {Motion::swap, 0.30, 1.0, 58, 0.637, 0.20, false},
    {Motion::confirm, 0.35, 0.55, 72, 0.755, 0.30, true},
};

TEST(MotionTest, SpringPresetsSettleOnTheirTargetWithinTheirDuration) {
    for (const auto& c : kSpringCases) {
        SCOPED_TRACE(std::string(toString(c.motion)));
        EXPECT_EQ(motionSpring(c.motion), (Spring{c.response, c.damping}));
        const double duration = motionDuration(c.motion, false);
        EXPECT_DOUBLE_EQ(duration, c.frames / 120.0);
        EXPECT_EQ(motionProgress(c.motion, 0, false), 0);
        EXPECT_NEAR(motionProgress(c.motion, 0.1, false), c.at100ms, 0.0015);
        // A spring only approaches its target, so the end of its duration is checked within 0.2
        // percent and not for equality.
        EXPECT_NEAR(motionProgress(c.motion, duration, false), 1, 0.002);
        double highest = 0;
        for (double t = 0; t <= duration; t += 1.0 / 240)
            highest = std::max(highest, motionProgress(c.motion, t, false));
        if (c.overshoots) {
            // A damping fraction of 0.55 overshoots by exp(-pi * 0.55 / sqrt(1 - 0.55 * 0.55)),
            // about 12.6 percent, which lies inside this range.
            EXPECT_NEAR(highest, 1.12, 0.01);
        } else {
            // No tolerance here: at damping 1 the spring must not pass its target by even a
            // rounding error.
            EXPECT_LE(highest, 1.0);
        }
    }
}

TEST(MotionTest, ReducedPresetsEndExactlyAtTheirReducedDuration) {
    for (const auto& c : kSpringCases) {
        SCOPED_TRACE(std::string(toString(c.motion)));
        EXPECT_DOUBLE_EQ(motionDuration(c.motion, true), c.reducedDuration);
        EXPECT_EQ(motionProgress(c.motion, 0, true), 0);
        // Together with the next line this pins the end from both sides: still short of 1 a
        // millisecond before, exactly 1 on time.
        EXPECT_LT(motionProgress(c.motion, c.reducedDuration - 0.001, true), 1);
        EXPECT_EQ(motionProgress(c.motion, c.reducedDuration, true), 1);
        EXPECT_EQ(motionProgress(c.motion, c.reducedDuration + 1, true), 1);
        EXPECT_DOUBLE_EQ(motionProgress(c.motion, c.reducedDuration / 2, true), 0.5);
    }
    EXPECT_DOUBLE_EQ(motionProgress(Motion::swap, 0.1, true), 0.5);
}

TEST(MotionTest, NudgeHasThreeBeatsAndRestsAfterItsDuration) {
    struct Case {
        double seconds;
        bool reduce;
        double lean;
    };
    // Full beats start 0.92 s apart and take 0.64 s, with the peak halfway: 0.32, 1.24 and 2.16 s.
    // So 1.08 s is 0.16 s into the second beat, where the lean is 0.5. The reduced form is a
    // single half sine over 0.6 s, giving sin(pi / 4) at 0.15 s. Times before the start, after the
    // end and NaN all give rest.
    const Case cases[] = {
        {-1, false, 0},     {0, false, 0},
        {0.16, false, 0.5}, {0.32, false, 1},
        {0.48, false, 0.5}, {0.7, false, 0},
        {1.08, false, 0.5}, {1.24, false, 1},
        {2.16, false, 1},   {2.6, false, 0},
        {2.76, false, 0},   {5, false, 0},
        {0.3, true, 1},     {0.15, true, std::sin(M_PI / 4)},
        {0.6, true, 0},     {1, true, 0},
        {NAN, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << (c.reduce ? " reduced" : " full"));
        EXPECT_NEAR(motionProgress(Motion::nudge, c.seconds, c.reduce), c.lean, 1e-9);
    }
    // Three peaks in the full curve, one in the reduced one.
    for (bool reduce : {false, true}) {
        int peaks = 0;
        double previous = 0;
        bool rising = false;
        for (double t = 0; t <= 3.0; t += 0.005) {
            const double lean = nudgeLean(t, reduce);
            // A peak is counted at the first falling sample after a rising one. Level stretches
            // clear the flag, so the rests between beats add nothing.
            if (lean < previous && rising) ++peaks;
            rising = lean > previous;
            previous = lean;
        }
        EXPECT_EQ(peaks, reduce ? 1 : 3);
    }
    EXPECT_DOUBLE_EQ(motionDuration(Motion::nudge, false), 2.76);
    EXPECT_DOUBLE_EQ(motionDuration(Motion::nudge, true), 0.6);
}

TEST(MotionTest, NamesRoundTrip) {
    const char* names[] = {"open", "close", "swap", "confirm", "nudge"};
    // Fatal on purpose, as the loop below indexes five entries. The names also fix the order of
    // the list.
    ASSERT_EQ(allMotions().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(toString(allMotions()[i]), names[i]);
        EXPECT_EQ(parseMotion(names[i]), allMotions()[i]);
    }
    // Names match by exact case, and an unknown or empty one gives no motion.
    EXPECT_EQ(parseMotion("Open"), std::nullopt);
    EXPECT_EQ(parseMotion(""), std::nullopt);
}

TEST(MotionCurveTest, KitSpringsSettleAndOnlyUnderdampedOnesOvershoot) {
    const Spring springs[] = {{0.4, 0.7}, {0.4, 0.85}, {0.5, 1.0}, {0.7, 1.0}};
    for (const Spring& spring : springs) {
        SCOPED_TRACE(testing::Message() << spring.response << "/" << spring.dampingFraction);
        const double duration = springSettlingDuration(spring);
        EXPECT_LT(duration, 3.0);
        const SpringState end = springState(spring, duration);
        EXPECT_NEAR(end.position, 1, 0.002);
        // Position alone could pass while the spring is just crossing its target, so the speed
        // must have died down too.
        EXPECT_LT(std::abs(end.velocity), 0.016);
        double highest = 0;
        for (double t = 0; t < duration; t += 1.0 / 240) highest = std::max(highest, springState(spring, t).position);
        // Checks both directions at once: damping below 1 has to overshoot, and damping of 1 must
        // not.
        EXPECT_EQ(highest > 1, spring.dampingFraction < 1);
    }
}

TEST(MotionCurveTest, SpringKeepsTheVelocityItStartsWith) {
    const Spring spring{0.4, 1.0};
    // Moving towards the target already, it gets there sooner; moving away, it turns back first.
    EXPECT_GT(springState(spring, 0.05, 4).position, springState(spring, 0.05, 0).position);
    // The third argument is the starting velocity in units of the whole distance per second; at -4
    // the spring first dips below its starting point.
    EXPECT_LT(springState(spring, 0.02, -4).position, 0);
    EXPECT_EQ(springState(spring, 0, 3), (SpringState{0, 3}));
    // The last step is shortened: 1/480 s is one half step.
    EXPECT_EQ(springState(spring, 0.5 / 240), stepSpring(spring, {}, 0.5 / 240));
    // 1.5 / 240 s is one whole step of 1 / 240 s and then a half step, built here by hand. The
    // remainder may differ in its last bits, so the results are compared with a tolerance.
    const SpringState twoSteps = stepSpring(spring, stepSpring(spring, {}, 1.0 / 240), 0.5 / 240);
    EXPECT_NEAR(springState(spring, 1.5 / 240).position, twoSteps.position, 1e-12);
    EXPECT_NEAR(springState(spring, 1.5 / 240).velocity, twoSteps.velocity, 1e-9);
}

TEST(MotionCurveTest, TimingCurvesFollowTheirControlPoints) {
    struct Case {
        TimingCurve curve;
        double time, progress;
    };
    // Times outside 0 to 1 are held at the ends: -1 gives 0 and 2 gives 1. Ease-in and ease-out
    // mirror each other, so their values at 0.5 add up to 1.
    const Case cases[] = {
        {TimingCurve::linear(), 0.3, 0.3},       {TimingCurve::easeInOut(), 0.5, 0.5},
        {TimingCurve::easeInOut(), 0.0, 0.0},    {TimingCurve::easeInOut(), 1.0, 1.0},
        {TimingCurve::easeInOut(), 0.25, 0.129}, {TimingCurve::easeOut(), 0.5, 0.685},
        {TimingCurve::easeIn(), 0.5, 0.315},     {TimingCurve::easeIn(), -1, 0},
        {TimingCurve::easeIn(), 2, 1},           {TimingCurve{0.25, 0.1, 0.25, 1.0}, 0.5, 0.802},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time);
        EXPECT_NEAR(c.curve.value(c.time), c.progress, 0.002);
    }
    // The first half is 4 * t^3, so 4 * 0.015625 = 0.0625; the second half mirrors it, 1 - 0.0625.
    EXPECT_DOUBLE_EQ(easeInOutCubic(0.25), 0.0625);
    EXPECT_DOUBLE_EQ(easeInOutCubic(0.75), 0.9375);
}

TEST(MotionCurveTest, DelaysKeyframesAndRepeats) {
    // The second field is a delay that counts towards the total: at 1.0 s the curve is 0.5 s into
    // its one second.
    const MotionCurve delayed{Timed{TimingCurve::linear(), 1.0}, 0.5};
    EXPECT_EQ(delayed.progress(0.4), 0);
    EXPECT_DOUBLE_EQ(delayed.progress(1.0), 0.5);
    EXPECT_EQ(delayed.progress(1.6), 1);
    EXPECT_EQ(delayed.totalDuration(), 1.5);

    // No count means no end, and so no total duration. Odd legs run backwards: 1.25 s is a quarter
    // into the way back, at 0.75.
    const MotionCurve reversing{Timed{TimingCurve::linear(), 1.0}, 0, Repeat{std::nullopt, true}};
    EXPECT_EQ(reversing.totalDuration(), std::nullopt);
    EXPECT_NEAR(reversing.progress(0.25), 0.25, 1e-9);
    EXPECT_NEAR(reversing.progress(1.25), 0.75, 1e-9);
    EXPECT_NEAR(reversing.progress(2.25), 0.25, 1e-9);
    EXPECT_NEAR(reversing.progress(1001.5), 0.5, 1e-9);

    // The count is of single legs, not round trips, so two reversing legs take 2 s and finish back
    // at 0. Without reversing, each leg restarts at 0 and the last one rests at 1.
    const MotionCurve twiceBack{Timed{TimingCurve::linear(), 1.0}, 0, Repeat{2, true}};
    EXPECT_EQ(twiceBack.totalDuration(), 2.0);
    EXPECT_EQ(twiceBack.progress(2.5), 0);
    const MotionCurve thrice{Timed{TimingCurve::linear(), 1.0}, 0, Repeat{3, false}};
    EXPECT_NEAR(thrice.progress(2.5), 0.5, 1e-9);
    EXPECT_EQ(thrice.progress(3.5), 1);

    // Each key is a time and a value, and progress returns that value unscaled, so it may exceed
    // 1. At 2 s it is halfway from 4 to 0, which is 2; outside the keys the nearest one holds.
    const MotionCurve keys{Keyframes{{{0, 2}, {1, 4}, {3, 0}}}};
    struct Case {
        double seconds, value;
    };
    for (const Case c : {Case{-1, 2}, Case{0, 2}, Case{0.5, 3}, Case{1, 4}, Case{2, 2}, Case{3, 0}, Case{9, 0}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(keys.progress(c.seconds), c.value, 1e-9);
    }
    EXPECT_EQ(keys.totalDuration(), 3.0);
}

TEST(MotionCurveTest, SharedEffectsKeepTheirCurves) {
    // Whole curves are compared, so an added delay or repeat fails as surely as a changed
    // duration.
    EXPECT_EQ(MotionEffect::pointer(), (MotionCurve{Timed{TimingCurve::easeOut(), 0.15}}));
    EXPECT_EQ(MotionEffect::meter(), (MotionCurve{Timed{TimingCurve::linear(), 0.05}}));
    EXPECT_EQ(MotionEffect::playhead(), (MotionCurve{Timed{TimingCurve::linear(), 1.0}}));
    EXPECT_EQ(MotionEffect::ringGlide(), (MotionCurve{Spring{0.7, 1.0}}));
    EXPECT_EQ(MotionEffect::twinkleUp(), (MotionCurve{Timed{TimingCurve::easeInOut(), 0.28}}));
    EXPECT_EQ(MotionEffect::twinkleDown(), (MotionCurve{Timed{TimingCurve::easeInOut(), 0.34}}));
    const std::pair<MotionCurve, double> endless[] = {
        {MotionEffect::pulse(), 0.7}, {MotionEffect::breathe(), 1.5}, {MotionEffect::notesBreath(), 1.0}};
    for (const auto& [curve, duration] : endless) {
        SCOPED_TRACE(duration);
        EXPECT_EQ(curve, (MotionCurve{Timed{TimingCurve::easeInOut(), duration}, 0, Repeat{std::nullopt, true}}));
    }
}

}  // namespace
}  // namespace corvane
