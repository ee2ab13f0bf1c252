/*
 * Checks which parts of a pill fit a width budget and how wide the chosen parts are together. The
 * tables feed the result of parts() back into width(), so the choice and the measurement must use
 * the same spacing.
 */
#include <gtest/gtest.h>

#include "IslandGeometry/CallPillFit.hpp"

namespace corvane {
namespace {

using CallPillFit::Parts;
using CallPillFit::Timer;
using CallPillFit::Widths;

TEST(CallPillFitTests, PartsDropInOrderLogoThenTimerShortensThenTimerGoes) {
    const Widths widths{14, 16, 38, 24};
    // Neighbouring parts are 3 apart: 14 + 3 + 16 + 3 + 38 = 74 with everything shown. At budget
    // 60 the logo goes, leaving 14 + 3 + 38 = 55; at 45 the short timer gives 14 + 3 + 24 = 41. A
    // budget equal to the width still fits, and no budget means no limit.
    struct Case {
        std::optional<double> budget;
        Parts parts;
        double width;
    };
    const Case cases[] = {
        {std::nullopt, {true, true, Timer::full}, 74}, {80, {true, true, Timer::full}, 74},
        {74, {true, true, Timer::full}, 74},           {60, {true, false, Timer::full}, 55},
        {45, {true, false, Timer::short_}, 41},        {20, {true, false, std::nullopt}, 14},
        {14, {true, false, std::nullopt}, 14},         {10, Parts::none(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget.value_or(-1));
        const Parts chosen = CallPillFit::parts(widths, c.budget);
        EXPECT_EQ(chosen, c.parts);
        EXPECT_EQ(CallPillFit::width(chosen, widths), c.width);
    }
}

TEST(CallPillFitTests, WithoutMarkOrShortTimerTheLogoShowsAlone) {
    const Widths widths{std::nullopt, 16, 38, std::nullopt};
    EXPECT_EQ(CallPillFit::width({false, true, Timer::full}, widths), 57);
    EXPECT_EQ(CallPillFit::width({false, false, Timer::full}, widths), 38);
    // The timer alone needs 38 and has no short form, so the logo comes back as the last resort at
    // 16.
    EXPECT_EQ(CallPillFit::parts(widths, 30), (Parts{false, true, std::nullopt}));
    EXPECT_EQ(CallPillFit::parts(widths, 15), Parts::none());
    EXPECT_EQ(CallPillFit::parts(widths, std::nullopt), (Parts{false, true, Timer::full}));
    // A short timer asked for without a short form measures as the full one.
    EXPECT_EQ(CallPillFit::width({false, false, Timer::short_}, widths), 38);
}

TEST(CallPillFitTests, WidthOfNoneIsZeroAndOfOnePartHasNoSpacing) {
    const Widths widths{14, 16, 38, 24};
    EXPECT_EQ(CallPillFit::width(Parts::none(), widths), 0);
    EXPECT_EQ(CallPillFit::width({false, true, std::nullopt}, widths), 16);
    EXPECT_EQ(CallPillFit::width({false, false, Timer::short_}, widths), 24);
    // A mark asked for without a mark width is not shown.
    EXPECT_EQ(CallPillFit::width({true, false, std::nullopt}, Widths{std::nullopt, 16, 38, 24}), 0);
}

}  // namespace
}  // namespace corvane
