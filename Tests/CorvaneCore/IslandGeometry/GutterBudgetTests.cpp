/*
 * Checks how a width of 600 is split into two gutters around a reserved centre, and how tightening
 * that centre changes them.
 */
#include <gtest/gtest.h>

#include "IslandGeometry/GutterBudget.hpp"

namespace corvane {
namespace {

TEST(GutterBudgetTests, NegativeTighteningIsStoredAsZero) {
    const GutterBudget budget(600, 200, -5);
    EXPECT_EQ(budget.tightening(), 0);
    EXPECT_EQ(budget.reservedCentre(), 200);
    EXPECT_EQ(budget.clearGutter(), 200);
    EXPECT_EQ(budget.layoutGutter(), 200);
    EXPECT_TRUE(budget.fits(200));
    EXPECT_FALSE(budget.fits(200.5));
    // Two gutters plus the centre: 2 × 230 + 200 = 660.
    EXPECT_EQ(budget.widthNeeded(230), 660);
    EXPECT_EQ(budget.widthNeeded(200), 600);
}

TEST(GutterBudgetTests, TighteningWidensTheLayoutGutterButNotTheClearOne) {
    const GutterBudget budget(600, 200, 40);
    EXPECT_EQ(budget.reservedCentre(), 160);
    EXPECT_EQ(budget.layoutGutter(), 220);
    EXPECT_EQ(budget.clearGutter(), 200);
    // Tightening by 500 takes the centre to 0, so the layout gutter is 100 / 2 = 50. The clear
    // gutter still counts the full 200, and (100 − 200) / 2 is floored at 0.
    const GutterBudget overTightened(100, 200, 500);
    EXPECT_EQ(overTightened.reservedCentre(), 0);
    EXPECT_EQ(overTightened.layoutGutter(), 50);
    EXPECT_EQ(overTightened.clearGutter(), 0);
}

}  // namespace
}  // namespace corvane
