/*
 * Checks how hover reports from two sources become one steady state, and when resting the pointer
 * opens a peek. HoverArbiter remembers the point of the last entry as its anchor and ignores a
 * leave close to it; it also keeps a last sample to tell whether the pointer has stopped.
 * PeekDwell::step takes those answers as plain values on each tick and chooses to abandon, peek or
 * sample again. The arbiter carries state between calls, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "Island/HoverArbiter.hpp"

namespace corvane {
namespace {

using Source = HoverArbiter::Source;
using Change = HoverArbiter::Change;

TEST(HoverArbiter, MergesTwoSourcesAndIgnoresALeaveUnderAStillPointer) {
    struct Step {
        Source source;
        bool hovering;
        IslandPoint pointer;
        Change expected;
        bool hoveringAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Distance is measured from the anchor on each axis separately, and both must be within 2
    // points. From {100, 10}, {102, 8} is exactly 2 away on both and is ignored, while {100, 7.5}
    // is 2.5 away along y and leaves. In the last case the entry at x 110 is reported again and
    // moves the anchor there, which is why the leave at {111, 11} is ignored.
    const Case cases[] = {
        {"second source and a partial leave change nothing",
         {{Source::panel, true, {100, 10}, Change::entered, true},
          {Source::catcher, true, {100, 10}, Change::unchanged, true},
          {Source::panel, false, {100, 10}, Change::unchanged, true}}},
        {"a leave within 2 points on both axes is jitter",
         {{Source::panel, true, {100, 10}, Change::entered, true},
          {Source::panel, false, {101, 11}, Change::unchanged, true}}},
        {"exactly 2 points on an axis is still jitter",
         {{Source::panel, true, {100, 10}, Change::entered, true},
          {Source::panel, false, {102, 8}, Change::unchanged, true}}},
        {"more than 2 points along x leaves",
         {{Source::panel, true, {100, 10}, Change::entered, true},
          {Source::panel, false, {103, 10}, Change::left, false}}},
        {"more than 2 points along y leaves",
         {{Source::catcher, true, {100, 10}, Change::entered, true},
          {Source::catcher, false, {100, 7.5}, Change::left, false}}},
        {"after an ignored leave: back near the anchor, then far from it",
         {{Source::panel, true, {100, 10}, Change::entered, true},
          {Source::panel, false, {101, 11}, Change::unchanged, true},
          {Source::panel, true, {100.5, 10}, Change::unchanged, true},
          {Source::panel, false, {100, 10}, Change::unchanged, true},
          {Source::catcher, true, {110, 10}, Change::entered, true},
          {Source::catcher, false, {111, 11}, Change::unchanged, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new arbiter for each case, because an anchor left by the previous one would change the
        // results.
        HoverArbiter arbiter;
        int index = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(index++);
            EXPECT_EQ(arbiter.update(s.source, s.hovering, s.pointer), s.expected);
            EXPECT_EQ(arbiter.isHovering(), s.hoveringAfter);
        }
    }
}

TEST(HoverArbiter, AnchorSamplesAndReset) {
    HoverArbiter arbiter;
    arbiter.update(Source::panel, true, {100, 10});
    EXPECT_EQ(arbiter.anchor, (IslandPoint{100, 10}));
    // The same leave at {100, 10} would be ignored as jitter while the anchor is there.
    arbiter.forgetAnchor();
    EXPECT_EQ(arbiter.update(Source::panel, false, {100, 10}), Change::left) << "no anchor: a leave is a leave";
    EXPECT_FALSE(arbiter.isReported());

    // The first call has nothing to compare with, so it answers false and stores the sample. The
    // next point is 1.5 and 2 away and counts as stopped; for fresh, 2.5 along y doesn't.
    EXPECT_FALSE(arbiter.hasStopped({50, 50}));
    EXPECT_TRUE(arbiter.hasStopped({51.5, 52}));
    HoverArbiter fresh;
    EXPECT_FALSE(fresh.hasStopped({50, 50}));
    EXPECT_FALSE(fresh.hasStopped({50, 52.5}));

    fresh.update(Source::catcher, true, {1, 1});
    EXPECT_EQ(fresh.lastSample, std::nullopt) << "entering clears the last sample";
    fresh.reset();
    EXPECT_EQ(fresh, HoverArbiter{});

    const IslandRect region{0, 0, 100, 30};
    // Nothing is withdrawn when no hover was reported, however far the pointer is. Otherwise it
    // depends on the region: y 31 is just below its height of 30.
    EXPECT_FALSE(HoverArbiter::withdrawsAfterReshape(false, region, {500, 500}));
    EXPECT_FALSE(HoverArbiter::withdrawsAfterReshape(true, region, {50, 10}));
    EXPECT_TRUE(HoverArbiter::withdrawsAfterReshape(true, region, {50, 31}));
}

TEST(PeekDwell, AbandonsInOrderThenPeeksOrSamples) {
    using Step = PeekDwell::Step;
    const auto compact = std::optional<IslandPresentation>{IslandPresentation::compact};
    struct Case {
        const char* name;
        int64_t tick;
        bool suppressed;
        std::optional<IslandPresentation> presentation;
        bool reported;
        bool stopped;
        Step expected;
    };
    // The abandon rows all have a stopped pointer, so they show that each reason to abandon wins
    // over a peek. The limit is exclusive: tick 39 may still peek, tick 40 may not.
    const Case cases[] = {
        {"tick 40 abandons even when stopped", 40, false, compact, true, true, Step::abandon},
        {"suppressed", 0, true, compact, true, true, Step::abandon},
        {"expanded", 0, false, IslandPresentation::expanded, true, true, Step::abandon},
        {"hidden", 0, false, IslandPresentation::hidden, true, true, Step::abandon},
        {"nothing applied yet", 0, false, std::nullopt, true, true, Step::abandon},
        {"pointer no longer reported", 3, false, compact, false, true, Step::abandon},
        {"last tick, stopped", 39, false, compact, true, true, Step::peek},
        {"first tick, stopped", 0, false, compact, true, true, Step::peek},
        {"still moving", 5, false, compact, true, false, Step::sample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PeekDwell::step(c.tick, c.suppressed, c.presentation, c.reported, c.stopped), c.expected);
    }
}

}  // namespace
}  // namespace corvane
