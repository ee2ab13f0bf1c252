/*
 * Checks the onboarding flow: stepping through its five steps, resuming from a stored step name,
 * deciding at launch whether to show it, and turning a duration into whole seconds. A plan is in
 * essence a clamped index, from which the step and the position counted from one follow. Input out
 * of range or unknown leads to a valid step and not to an error.
 */
#include <gtest/gtest.h>

#include "Setup/OnboardingPlan.hpp"

using namespace corvane;
using Step = OnboardingPlan::Step;

TEST(OnboardingPlan, IndexIsClampedToTheFiveSteps) {
    struct Case {
        int index;
        Step step;
        int position;
    };
    // The position is the clamped index plus one: 2 gives 3, while 5 and INT_MAX both fall back to
    // index 4 and give 5.
    for (Case c :
         {Case{-7, Step::welcome, 1}, Case{0, Step::welcome, 1}, Case{2, Step::features, 3}, Case{4, Step::finish, 5},
          Case{5, Step::finish, 5}, Case{INT_MAX, Step::finish, 5}, Case{INT_MIN, Step::welcome, 1}}) {
        OnboardingPlan plan(c.index);
        EXPECT_EQ(plan.step(), c.step) << c.index;
        EXPECT_EQ(plan.position(), c.position) << c.index;
    }
    EXPECT_EQ(OnboardingPlan::stepCount, 5);
    EXPECT_TRUE(OnboardingPlan(0).isFirst());
    EXPECT_FALSE(OnboardingPlan(0).isLast());
    EXPECT_TRUE(OnboardingPlan(9).isLast());
}

TEST(OnboardingPlan, MovesStayInsideThePlan) {
    OnboardingPlan plan;
    plan.retreat();
    EXPECT_EQ(plan.step(), Step::welcome);
    std::vector<Step> seen;
    for (int i = 0; i < 6; ++i) {
        plan.advance();
        seen.push_back(plan.step());
    }
    // Four moves reach the last step and two more change nothing. They are not stored up either,
    // so the single retreat below lands on permissions at once.
    EXPECT_EQ(seen, (std::vector<Step>{Step::agents, Step::features, Step::permissions, Step::finish, Step::finish,
                                       Step::finish}));
    plan.retreat();
    EXPECT_EQ(plan.step(), Step::permissions);
    plan.jump(Step::agents);
    EXPECT_EQ(plan.index(), 1);
    EXPECT_EQ(plan, OnboardingPlan(1));
    EXPECT_NE(plan, OnboardingPlan(2));
}

TEST(OnboardingPlan, ResumesAtTheStoredNameOrTheBeginning) {
    struct Case {
        std::optional<std::string_view> name;
        Step step;
    };
    // Names must match exactly, capitals included; whatever is not recognised starts at the
    // beginning, just like no name at all.
    for (Case c :
         {Case{std::nullopt, Step::welcome}, Case{"welcome", Step::welcome}, Case{"agents", Step::agents},
          Case{"features", Step::features}, Case{"permissions", Step::permissions}, Case{"finish", Step::finish},
          Case{"Features", Step::welcome}, Case{"", Step::welcome}, Case{"nowhere", Step::welcome}}) {
        EXPECT_EQ(OnboardingPlan::resumingAt(c.name).step(), c.step) << c.name.value_or("(none)");
    }
    // Ties each step's text to the parser, so a step whose name could not be read back would fail
    // here.
    for (Step step : OnboardingPlan::allSteps) {
        EXPECT_EQ(OnboardingPlan::resumingAt(toString(step)).step(), step);
        EXPECT_EQ(OnboardingPlan::positionOf(step), OnboardingPlan::resumingAt(toString(step)).position());
    }
}

TEST(OnboardingPlan, LaunchRule) {
    auto installed = HookInstallStatus::installed();
    auto missing = HookInstallStatus::notInstalled();
    auto conflict = HookInstallStatus::conflict("lines not ours");
    struct Case {
        bool completed;
        std::vector<HookInstallStatus> statuses;
        bool leftHalfway;
        bool shows;
    };
    // A completed run is never shown again, even if left halfway. Otherwise leaving halfway shows
    // it regardless of the hooks, and without that a single installed hook is enough to hold it
    // back. Awaiting trust does not count as installed.
    const Case cases[] = {
        {false, {}, false, true},
        {false, {missing, conflict}, false, true},
        {false, {missing, installed}, false, false},
        {false, {installed}, true, true},
        {true, {}, false, false},
        {true, {}, true, false},
        {false, {HookInstallStatus::awaitingTrust("trust me")}, false, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(OnboardingPlan::shouldPresent(c.completed, c.statuses, c.leftHalfway), c.shows) << "case " << i;
    }
}

TEST(OnboardingPlan, WholeSecondsTruncateAndNeverGoNegative) {
    using D = std::chrono::duration<double>;
    EXPECT_EQ(OnboardingPlan::wholeSeconds(D(12.9)), 12);
    EXPECT_EQ(OnboardingPlan::wholeSeconds(D(0.999)), 0);
    EXPECT_EQ(OnboardingPlan::wholeSeconds(D(3.0)), 3);
    EXPECT_EQ(OnboardingPlan::wholeSeconds(D(-0.5)), 0);
    // Truncation alone already turns -0.5 into 0; this value shows that negative durations are
    // clamped as well.
    EXPECT_EQ(OnboardingPlan::wholeSeconds(D(-40.0)), 0);
    EXPECT_EQ(OnboardingPlan::wholeSeconds(std::chrono::milliseconds(61'999)), 61);
    // Converting NaN or an oversized double to an integer is undefined in C++, so both must be
    // caught before the cast: NaN gives 0, and 1e300 gives the largest 64-bit value.
    EXPECT_EQ(OnboardingPlan::wholeSeconds(D(std::numeric_limits<double>::quiet_NaN())), 0);
    EXPECT_EQ(OnboardingPlan::wholeSeconds(D(1e300)), std::numeric_limits<std::int64_t>::max());
}
