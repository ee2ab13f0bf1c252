#include <gtest/gtest.h>

#include "IslandGeometry/NotchMetrics.hpp"

namespace corvane {
namespace {

const IslandRect kLaptop{0, 0, 1512, 982};

TEST(NotchMetricsTests, MeasuresTheHousingBetweenTheTwoTopAreas) {
    // The width is 1512 − 663 − 664 = 185, taken from the widths of the areas; the gap between
    // their x positions would be 186. The height is the last argument, 32, and not the 28 of the
    // left area.
    const NotchMetrics metrics(kLaptop, IslandRect{0, 0, 663, 28}, IslandRect{849, 0, 664, 32}, 32);
    EXPECT_EQ(metrics.notchHeight, 32);
    EXPECT_EQ(metrics.notchWidth, 185);
    EXPECT_TRUE(metrics.hasNotch());
    EXPECT_FALSE(metrics.isStandIn);
    EXPECT_EQ(NotchMetrics::island(metrics, 25), metrics);
}

TEST(NotchMetricsTests, TopAreasWiderThanTheScreenGiveNoHousingAndTheStandIn) {
    // 800 + 800 exceeds 1512, so the width is floored at 0 instead of turning negative.
    const NotchMetrics metrics(kLaptop, IslandRect{0, 0, 800, 28}, IslandRect{700, 0, 800, 28}, 0);
    EXPECT_EQ(metrics.notchWidth, 0);
    EXPECT_FALSE(metrics.hasNotch());
    const NotchMetrics island = NotchMetrics::island(metrics, 25);
    EXPECT_EQ(island.notchWidth, 185);
    EXPECT_EQ(island.notchHeight, 25);
    EXPECT_TRUE(island.isStandIn);
    EXPECT_FALSE(island.hasNotch());
    EXPECT_EQ(island.screenFrame, kLaptop);
}

TEST(NotchMetricsTests, StandInHeightFollowsTheTopPanelWithAFloorOfTwentyFour) {
    struct Case {
        std::optional<IslandRect> left, right;
        double menuBar;
        double height;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, 24},
        {std::nullopt, std::nullopt, -3, 24},
        {std::nullopt, std::nullopt, 30, 30},
        {std::nullopt, std::nullopt, 12, 24},  // a 24-pixel top panel at scale 2
        {IslandRect{0, 0, 100, 28}, std::nullopt, 24, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuBar);
        const NotchMetrics physical(IslandRect{0, 0, 1920, 1080}, c.left, c.right, 0);
        EXPECT_EQ(physical.notchHeight, 0);
        EXPECT_EQ(physical.notchWidth, 0);
        const NotchMetrics island = NotchMetrics::island(physical, c.menuBar);
        EXPECT_EQ(island.notchHeight, c.height);
        EXPECT_EQ(island.notchWidth, 185);
        EXPECT_EQ(VirtualCutout::size(c.menuBar), (IslandSize{185, c.height}));
        EXPECT_EQ(VirtualCutout::canRest(c.menuBar), c.menuBar > 0);
    }
}

TEST(NotchMetricsTests, ContentBudgetsNeverGoBelowZero) {
    const NotchMetrics island = NotchMetrics::island(NotchMetrics(IslandRect{0, 0, 1920, 1080}, {}, {}, 0), 24);
    EXPECT_EQ(island.hostPanelHeight(), 1080);
    // The ordinary budget gives up the notch height as well, 1000 against 1024 for full bleed.
    EXPECT_EQ(island.contentBudget(40, 16), 1080 - 24 - 40 - 16);
    EXPECT_EQ(island.fullBleedContentBudget(40, 16), 1080 - 40 - 16);
    EXPECT_EQ(island.contentBudget(5000, 16), 0);
    EXPECT_EQ(island.fullBleedContentBudget(5000, 16), 0);
    EXPECT_EQ(island.foreignTopInset(), 24);
    EXPECT_EQ(island.totalClearance(), 24);
}

TEST(NotchMetricsTests, DebugSummaryIsOneLineWithOneDecimal) {
    const NotchMetrics island = NotchMetrics::island(NotchMetrics(IslandRect{0, 0, 1920, 1080}, {}, {}, 0), 24);
    EXPECT_EQ(island.debugSummary(),
              "screen=1920.0×1080.0 notch=185.0×24.0 safeAreaTop=0.0 foreignInset=24.0 total=24.0 "
              "hostPanelHeight=1080.0");
}

}  // namespace
}  // namespace corvane
