// Recognising a title-bar drag, and the strip under the island: its tiles, reach, hold and picks.
#include <gtest/gtest.h>

#include "WindowLayouts/WindowLayoutPicker.hpp"

using namespace corvane;
using L = WindowLayout;

// Follows one drag through its order of calls: pressed arms it, the first sample after that sets
// the baseline, and a later sample reports the move once. Samples before the press or after the
// release report nothing, so a missing pressed call means that no drag is ever seen.
TEST(WindowDrag, RecognisesATitleBarMoveOnce) {
    WindowDrag drag;
    const LayoutRect w{100, 100, 400, 300};    // top edge at 400
    EXPECT_FALSE(drag.sample({200, 390}, w));  // not pressed yet
    drag.pressed();
    EXPECT_FALSE(drag.sample({200, 390}, w));  // the baseline
    ASSERT_TRUE(drag.baselinePointer);
    EXPECT_FALSE(drag.sample({202, 391}, LayoutRect{102, 101, 400, 300}));  // 2.2 travelled
    EXPECT_TRUE(drag.sample({220, 400}, LayoutRect{120, 110, 400, 300}));
    EXPECT_TRUE(drag.isMovingWindow);
    EXPECT_FALSE(drag.sample({260, 420}, LayoutRect{160, 130, 400, 300}));  // only once
    drag.released();
    // Release must clear everything, including the flag that a move was reported, or the next drag
    // would stay silent.
    EXPECT_EQ(drag, WindowDrag{});
    EXPECT_FALSE(drag.sample({260, 420}, LayoutRect{160, 130, 400, 300}));
}

TEST(WindowDrag, BaselineRules) {
    struct Case {
        const char* what;
        LayoutPoint first;
        bool baseline;
    };
    const LayoutRect w{100, 100, 400, 300};
    // The first sample has to lie in the top 60 points of the window, edges included. The top edge
    // is at 400, so 340 sets a baseline and 339 does not. Without a baseline, a press lower down
    // in the window's content is not taken for a title-bar drag.
    const std::vector<Case> cases{
        {"61 below the top edge", {200, 339}, false}, {"exactly 60 below", {200, 340}, true},
        {"left of the window", {99, 390}, false},     {"on the right edge", {500, 390}, true},
        {"above the window", {200, 401}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowDrag drag;
        drag.pressed();
        drag.sample(c.first, w);
        EXPECT_EQ(drag.baselinePointer.has_value(), c.baseline);
    }
}

TEST(WindowDrag, TravelResizeAndFollowing) {
    const LayoutRect w{100, 100, 400, 300};
    // Gives each case a fresh drag that already has its baseline, with the pointer 10 points below
    // the top edge.
    auto start = [&] {
        WindowDrag drag;
        drag.pressed();
        drag.sample({200, 390}, w);
        return drag;
    };
    {
        SCOPED_TRACE("2.9 is not a move, 3.0 is");
        WindowDrag drag = start();
        EXPECT_FALSE(drag.sample({202.9, 390}, LayoutRect{102.9, 100, 400, 300}));
        EXPECT_TRUE(drag.sample({203, 390}, LayoutRect{103, 100, 400, 300}));
    }
    {
        SCOPED_TRACE("a resize by a point starts a new baseline; 0.9 does not");
        WindowDrag drag = start();
        // The window also moved 30 points here, which alone would count as a drag; the change in
        // width has to win. The new baseline then makes later travel count from this sample.
        EXPECT_FALSE(drag.sample({230, 390}, LayoutRect{130, 100, 401, 300}));
        EXPECT_EQ(drag.baselineWindow, (LayoutRect{130, 100, 401, 300}));
        WindowDrag other = start();
        EXPECT_TRUE(other.sample({230, 390}, LayoutRect{130, 100, 400.9, 300}));
    }
    {
        SCOPED_TRACE("the window must follow the pointer: tolerance max(30 % of the travel, 12)");
        WindowDrag drag = start();
        EXPECT_FALSE(drag.sample({300, 390}, LayoutRect{131, 100, 400, 300}));  // px 100, dx 31: off by 69 > 30
        // The same drag succeeds after the failed sample above, so a window that lags behind the
        // pointer is given another chance and does not end the drag.
        EXPECT_TRUE(drag.sample({300, 390}, LayoutRect{171, 100, 400, 300}));   // off by 29
        WindowDrag small = start();
        // 30 % of 20 is just 6, so the floor of 12 applies, and being off by exactly 12 is still
        // accepted.
        EXPECT_TRUE(small.sample({220, 390}, LayoutRect{108, 100, 400, 300}));  // px 20, dx 8: off by 12
    }
    {
        SCOPED_TRACE("held against the top while the pointer rises");
        WindowDrag drag = start();
        // The pointer rises 60 while the window's y stays at 100, far outside the tolerance of
        // about 20 for this travel. It still counts, because the window follows sideways and may
        // be unable to go any higher.
        EXPECT_TRUE(drag.sample({230, 450}, LayoutRect{130, 100, 400, 300}));
    }
    {
        SCOPED_TRACE("selecting text: the window does not move");
        WindowDrag drag = start();
        EXPECT_FALSE(drag.sample({400, 300}, w));
    }
}

// The strip is centred at 756 and hangs 6 points below the 38-point island. Tiles step by 52
// inside a group and by 60 across a group gap. Thirteen steps and four such gaps put the last tile
// at 10 + 676 + 32 = 718, and its width of 46 plus the margin of 10 gives the strip's 774.
TEST(WindowLayoutPicker, StripUnderTheIsland) {
    const WindowLayoutPicker picker({0, 0, 1512, 982}, 38);
    ASSERT_EQ(picker.tiles.size(), 14u);
    EXPECT_EQ(picker.panel, (LayoutRect{369, 982 - 38 - 6 - 50, 774, 50}));
    EXPECT_EQ(picker.tiles[0].frame.x, 10);
    EXPECT_EQ(picker.tiles[3].frame.x, 166);
    EXPECT_EQ(picker.tiles[4].frame.x, 226);  // a group gap
    EXPECT_EQ(picker.tiles[13].frame.x, 718);
    EXPECT_EQ(picker.tiles[13].layout, L::fullScreen);
}

TEST(WindowLayoutPicker, ReachHoldAndPicks) {
    const WindowLayoutPicker picker({0, 0, 1512, 982}, 38);
    const LayoutRect p = picker.panel;  // 369…1143 across, 888…938 up
    // The reach is as wide as the strip, 387 to each side of the middle, and starts 10 points
    // below the island. Both limits are included.
    EXPECT_TRUE(picker.reaches({756, 982 - 38 - 10}));
    EXPECT_FALSE(picker.reaches({756, 982 - 38 - 10.1}));
    EXPECT_TRUE(picker.reaches({756 + 387, 960}));
    EXPECT_FALSE(picker.reaches({756 + 387.5, 960}));
    // Once shown, the strip is held over a wider area, 28 points around it, so a small slip of the
    // pointer does not lose it. The left and bottom limits are included and the right one is not.
    EXPECT_TRUE(picker.holds({p.minX() - 28, p.minY() - 28}));
    EXPECT_FALSE(picker.holds({p.minX() - 28.1, p.minY()}));
    EXPECT_FALSE(picker.holds({p.minX(), p.minY() - 28.1}));
    EXPECT_FALSE(picker.holds({p.maxX() + 28, p.minY()}));
    struct Case {
        const char* what;
        LayoutPoint at;
        std::optional<L> expected;
    };
    // Across the strip, margins and gaps go to the nearest tile: the first group ends at 212 and
    // the next starts at 226, so they part at 219. Upward the picks go on past the strip's top at
    // 938, so a pointer pushed against the top of the screen still chooses the tile beneath it.
    const std::vector<Case> cases{
        {"the bottom edge is on the strip", {p.minX() + 20, p.minY()}, L::leftHalf},
        {"0.1 below is not", {p.minX() + 20, p.minY() - 0.1}, std::nullopt},
        {"left margin", {p.minX(), p.minY() + 1}, L::leftHalf},
        {"right margin", {p.maxX() - 0.5, p.minY() + 1}, L::fullScreen},
        {"at maxX nothing", {p.maxX(), p.minY() + 1}, std::nullopt},
        {"group gap, left of the middle", {p.minX() + 218.9, p.minY() + 1}, L::bottomHalf},
        {"group gap, from the middle", {p.minX() + 219, p.minY() + 1}, L::topLeftQuarter},
        {"on the top panel above a tile", {p.minX() + 60, 981}, L::rightHalf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(picker.layout(c.at), c.expected);
    }
}
