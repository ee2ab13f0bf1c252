/*
 * Checks the range of panel widths a screen allows, from half the screen width less 68 for the
 * drawable part.
 */
#include <gtest/gtest.h>

#include "IslandGeometry/PanelWidthLimit.hpp"

namespace corvane {
namespace {

TEST(PanelWidthLimitTests, ClampsToTheDrawableWidthWithTheLowerBoundWinning) {
    // 1200 gives 600 − 68 = 532. For 800 the drawable 332 is below the lower bound, so the maximum
    // is raised to 460 and the range never turns upside down. 1920 gives 892, so the upper bound
    // 760 applies and the screen is not the limit.
    struct Case {
        double screen;
        double drawable, maximum;
        bool limited;
        double clamped700, clamped300;
    };
    const Case cases[] = {
        {1200, 532, 532, true, 532, 460},
        {800, 332, 460, true, 460, 460},
        {1920, 892, 760, false, 700, 460},
        {0, 0, 460, true, 460, 460},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const PanelWidthLimit limit{c.screen, {460, 760}};
        EXPECT_EQ(limit.hostWindowWidth(), c.screen * 0.5);
        EXPECT_EQ(limit.drawableWidth(), c.drawable);
        EXPECT_EQ(limit.maximum(), c.maximum);
        EXPECT_EQ(limit.range(), (PanelWidthLimit::Range{460, c.maximum}));
        EXPECT_EQ(limit.isScreenLimited(), c.limited);
        EXPECT_EQ(limit.clamped(700), c.clamped700);
        EXPECT_EQ(limit.clamped(300), c.clamped300);
    }
}

}  // namespace
}  // namespace corvane
