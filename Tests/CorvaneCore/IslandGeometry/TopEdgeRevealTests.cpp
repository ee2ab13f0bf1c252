/*
 * Checks when a pointer near the top of a screen reveals something and how long it stays revealed.
 */
#include <gtest/gtest.h>

#include "IslandGeometry/TopEdgeReveal.hpp"

namespace corvane {
namespace {

// A screen whose top edge is y 100 (a second screen below another one).
const IslandRect kScreen{0, 100, 1920, 1080};

TEST(TopEdgeRevealTests, RevealStartsNearTheEdgeAndLastsDeeper) {
    // Distances count from the screen's own top at y 100. Revealing needs y within 2 of it, while
    // staying revealed allows 44, so small movements do not make it flicker. The sides x 0 and
    // 1920 belong to the screen, and a point above the top edge does not.
    struct Case {
        bool was;
        double x, y;
        bool revealed;
    };
    const Case cases[] = {
        {false, 500, 102.0, true},   {false, 500, 102.5, false}, {true, 500, 144.0, true},
        {true, 500, 144.5, false},   {false, 0, 100, true},      {false, 1920, 101, true},
        {false, 1920.5, 101, false}, {false, 500, 99.5, false},  {true, -1, 110, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.was << " " << c.x << "," << c.y);
        EXPECT_EQ(TopEdgeReveal::isRevealed(c.was, c.x, c.y, kScreen), c.revealed);
    }
}

TEST(TopEdgeRevealTests, HoverKeepsOnlyWhileHoveringInTheKeepBand) {
    EXPECT_TRUE(TopEdgeReveal::hoverKeeps(true, 500, 144, kScreen));
    EXPECT_FALSE(TopEdgeReveal::hoverKeeps(true, 500, 144.5, kScreen));
    EXPECT_FALSE(TopEdgeReveal::hoverKeeps(true, 2000, 110, kScreen));
    // Hovering can prolong a reveal but cannot start one, even right at the edge.
    for (double y : {100.0, 110.0, 144.0, 500.0}) EXPECT_FALSE(TopEdgeReveal::hoverKeeps(false, 500, y, kScreen));
}

}  // namespace
}  // namespace corvane
