/*
 * Checks how facts about the screens become the island's host screen, its notch measurements and
 * the origin of a centred window. Most tests use hand-built screens with y growing downwards, so
 * the results don't depend on the machine. The last one compares the list read from Qt with Qt's
 * own screens.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

// An external display with a 24-px top panel, and a laptop display with a camera housing.
ScreenFacts external(double x = 0) { return {"external", {x, 0, 1920, 1080}, {x, 24, 1920, 1056}, {}, {}, 0}; }
// The housing is the room between the two top areas: it runs from 663 to 848, so it is 185 wide,
// and 663 + 185 + 664 gives the full 1512.
ScreenFacts laptop(double x = 1920) {
    return {"laptop", {x, 0, 1512, 982}, {x, 32, 1512, 950}, IslandRect{x, 0, 663, 32}, IslandRect{x + 848, 0, 664, 32},
            32};
}

TEST(IslandScreenChoiceTests, HostScreenFollowsThePolicy) {
    using Screens = std::vector<ScreenFacts>;
    using Index = std::optional<std::size_t>;
    struct Case {
        const char* name;
        Screens screens;
        IslandDisplaySettings settings;
        // Passed to notched only; target and catching don't take it.
        Index mainIndex;
        Index target;
        Index notched;
    };
    // Following picks index 0, the first in the list, even when mainIndex is 1. Not following
    // prefers the screen with a housing, then the other of two screens.
    const Case cases[] = {
        {"follows the main display even when another has a housing", {external(), laptop()}, {true, false}, 1, 0, 0},
        {"not following: the notched laptop, wherever the main is", {external(), laptop()}, {false, false}, 0, 1, 1},
        {"not following, laptop first", {laptop(0), external(1512)}, {false, false}, 1, 0, 0},
        {"not following, two screens: the other one", {external(), external(1920)}, {false, false}, 0, 1, 1},
        {"not following, pointer nowhere known", {external(), external(1920)}, {false, false}, std::nullopt, 1, 1},
        {"the former lid switch changes nothing", {external(), external(1920)}, {false, true}, 0, 1, 1},
        {"not following, one screen: the island stays on it", {external()}, {false, false}, std::nullopt, 0, 0},
        {"following, one screen", {external()}, {true, false}, 0, 0, 0},
        {"no screens at all", {}, {true, true}, std::nullopt, std::nullopt, std::nullopt},
        {"no screens, not following", {}, {false, false}, std::nullopt, std::nullopt, std::nullopt},
        {"a main index past the list is not given out", {external()}, {true, false}, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IslandScreenChoice::target(c.screens, c.settings), c.target);
        EXPECT_EQ(IslandScreenChoice::catching(c.screens, c.settings), c.target);
        // In these rows notched agrees with target even where no screen has a housing, and a
        // mainIndex of 4 is never returned.
        EXPECT_EQ(IslandScreenChoice::notched(c.screens, c.settings, c.mainIndex), c.notched);
    }
}

TEST(IslandScreenChoiceTests, PhysicallyNotchedIsTheFirstScreenWithAHousing) {
    EXPECT_EQ(IslandScreenChoice::physicallyNotched({external(), laptop()}), 1u);
    EXPECT_EQ(IslandScreenChoice::physicallyNotched({laptop(0), laptop(1512)}), 0u);
    EXPECT_EQ(IslandScreenChoice::physicallyNotched({external()}), std::nullopt);
    EXPECT_EQ(IslandScreenChoice::physicallyNotched({}), std::nullopt);
    // Top areas that leave no room between them are no housing.
    ScreenFacts flat = laptop(0);
    // The right area now starts at 663, where the left one ends, so the gap is 0.
    flat.auxiliaryTopRight = IslandRect{663, 0, 849, 32};
    EXPECT_EQ(IslandScreenChoice::physicallyNotched({flat}), std::nullopt);
}

TEST(ScreenFactsTests, IslandMetricsUseTheStandInByTheTopPanelGap) {
    struct Case {
        const char* name;
        ScreenFacts screen;
        double width, height;
        bool standIn;
    };
    ScreenFacts noPanel = external();
    noPanel.visibleFrame = noPanel.frame;
    ScreenFacts tallPanel = external();
    tallPanel.visibleFrame = {0, 30, 1920, 1050};
    ScreenFacts zeroWidthHousing = laptop(0);
    zeroWidthHousing.auxiliaryTopRight = IslandRect{663, 0, 849, 32};
    const Case cases[] = {
        {"24-px panel", external(), 185, 24, true},
        {"no panel", noPanel, 185, 24, true},
        {"30-px panel", tallPanel, 185, 30, true},
        {"housing", laptop(0), 185, 32, false},
        {"housing of width 0", zeroWidthHousing, 185, 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NotchMetrics metrics = c.screen.islandMetrics();
        EXPECT_EQ(metrics.notchWidth, c.width);
        EXPECT_EQ(metrics.notchHeight, c.height);
        EXPECT_EQ(metrics.isStandIn, c.standIn);
        EXPECT_EQ(metrics.screenFrame, c.screen.frame);
    }
}

TEST(ScreenFactsTests, CentringStandsALittleAboveTheMiddleAndInsideTheVisibleFrame) {
    const IslandRect visible{0, 24, 1920, 1056};
    struct Case {
        double width, height;
        IslandPoint origin;
    };
    // For 800 by 600, x is (1920 - 800) / 2 = 560 and y is 24 + round(443.52 - 300) = 168. A
    // height of 1200 gives 24 + 1056 - 1200 = -120. The width of 801 gives 559.5, which rounds to
    // 560.
    const Case cases[] = {
        {800, 600, {560, 24 + std::round(0.42 * 1056 - 300)}},
        {800, 1000, {560, 24}},    // 0.42·hV − H/2 < 0: the top stays on the visible top
        {800, 1200, {560, -120}},  // taller than the frame: bottom on the visible bottom
        {801, 0, {560, 24 + std::round(0.42 * 1056)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(centredOrigin(visible, c.width, c.height), c.origin);
    }
    // A frame that doesn't start at zero shows that its origin is added on both axes: x is 2320
    // and y is 386.
    const IslandPoint shifted = centredOrigin({1920, 100, 1000, 800}, 200, 100);
    EXPECT_EQ(shifted.x, 1920 + 400);
    EXPECT_EQ(shifted.y, 100 + 0.42 * 800 - 50);
}

TEST(ScreenFactsTests, CurrentListsEveryQtScreenPrimaryFirst) {
    // Qt has no screens to list until the application object exists.
    test::ensureApplication();
    const auto screens = ScreenFacts::current();
    ASSERT_EQ(screens.size(), std::size_t(QGuiApplication::screens().size()));
    const QScreen* primary = QGuiApplication::primaryScreen();
    EXPECT_EQ(screens.front().name, primary->name().toStdString());
    EXPECT_EQ(screens.front().frame.width, primary->geometry().width());
    EXPECT_EQ(screens.front().visibleFrame.height, primary->availableGeometry().height());
    EXPECT_FALSE(screens.front().auxiliaryTopLeft);
    EXPECT_EQ(screens.front().safeAreaTop, 0);
    EXPECT_TRUE(screens.front().islandMetrics().isStandIn);
    // The fallback of 99 makes an empty result fail the comparison with 0.
    EXPECT_EQ(ScreenFacts::mainIndex(screens).value_or(99), 0u);
    EXPECT_EQ(ScreenFacts::mainIndex({}), std::nullopt);
}

}  // namespace
}  // namespace corvane
