// The zoom-button grid's cells, placement, hold area and picking.
#include <gtest/gtest.h>

#include "WindowLayouts/WindowButtonPicker.hpp"

using namespace corvane;
using Pick = WindowButtonPicker::Pick;
using L = WindowLayout;

namespace {
const LayoutRect kVisible{0, 0, 1512, 944};
}

// Tile frames are measured down from the panel's top left corner, while the panel itself sits on a
// screen where y grows upward. Rows hold 4, 4, 3 and 4 cells and start every 36 points: 10, 46, 82
// and 118. A cell is 30 high, so the last row ends at 148, and the margin of 10 makes the panel
// 158 high.
TEST(WindowButtonPicker, CellsRunRowByRowAcrossThePanel) {
    const WindowButtonPicker picker({400, 700, 14, 14}, kVisible, {});
    ASSERT_EQ(picker.tiles.size(), 15u);
    EXPECT_EQ(picker.tiles[0].frame, (LayoutRect{10, 10, 46, 30}));
    EXPECT_EQ(picker.tiles[3].frame, (LayoutRect{166, 10, 46, 30}));
    // The row of three fills the same width as the rows of four: 222 less two margins of 10 and
    // two gaps of 6 leaves 190 to share.
    EXPECT_DOUBLE_EQ(picker.tiles[8].frame.width, 190.0 / 3);
    EXPECT_DOUBLE_EQ(picker.tiles[10].frame.maxX(), 212);
    EXPECT_EQ(picker.tiles[11].frame.y, 118);
    EXPECT_EQ(picker.tiles[13].pick, Pick::centre());
    EXPECT_EQ(picker.tiles[14].pick, Pick::of(L::fullScreen));
    EXPECT_EQ(Pick::centre().unitFrame(), (LayoutRect{0.25, 0.25, 0.5, 0.5}));
}

TEST(WindowButtonPicker, Placement) {
    struct Case {
        const char* what;
        LayoutRect button;
        std::vector<LayoutRect> avoiding;
        LayoutRect expected;
    };
    // Below the button means 700 - 6 - 158 = 536. At y 100 that would be negative, so the panel
    // goes above, at 114 + 6 = 120. An obstacle ending at 600 moves the panel to 606. In the last
    // case the steps lead to 1306 and then 1412, where 222 more would pass 1512, so it goes left
    // of the button: 1000 - 6 - 222 = 772.
    const std::vector<Case> cases{
        {"room below", {400, 700, 14, 14}, {}, {400, 536, 222, 158}},
        {"too low: above the button", {400, 100, 14, 14}, {}, {400, 120, 222, 158}},
        {"near the right edge: flush", {1450, 700, 14, 14}, {}, {1290, 536, 222, 158}},
        {"steps past what is in the way", {400, 700, 14, 14}, {{500, 600, 100, 100}}, {606, 536, 222, 158}},
        {"runs off: left of everything",
         {1000, 700, 14, 14},
         {{1100, 600, 200, 100}, {1306, 600, 100, 100}},
         {772, 536, 222, 158}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowButtonPicker(c.button, kVisible, c.avoiding).panel, c.expected);
    }
    // A short visible frame: above the button runs off its top, the clamp pulls it down.
    EXPECT_EQ(WindowButtonPicker::place(WindowButtonPicker::kSize, {400, 100, 14, 14}, {0, 0, 1512, 200}, {}),
              (LayoutRect{400, 42, 222, 158}));
}

TEST(WindowButtonPicker, PicksAndHold) {
    const WindowButtonPicker picker({400, 700, 14, 14}, kVisible, {});
    const LayoutRect p = picker.panel;  // (400, 536, 222, 158)
    struct Case {
        const char* what;
        LayoutPoint at;
        std::optional<Pick> expected;
    };
    // The left and bottom edges belong to the panel, the right and top edges do not, so a point on
    // a shared border is never in two places. Margins and gaps belong to the nearest cell: rows
    // one and two are 40 and 46 below the top, so they part at 43, and the first two columns part
    // at 59.
    const std::vector<Case> cases{
        {"top edge is outside", {p.minX() + 20, p.maxY()}, std::nullopt},
        {"right edge is outside", {p.maxX(), p.maxY() - 20}, std::nullopt},
        {"bottom left corner is inside", {p.minX(), p.minY()}, Pick::of(L::leftTwoThirds)},
        {"last row, right margin", {p.maxX() - 1, p.minY() + 2}, Pick::of(L::fullScreen)},
        {"last row, third cell", {p.minX() + 140, p.minY() + 20}, Pick::centre()},
        {"42.9 below the top: first row", {p.minX() + 20, p.maxY() - 42.9}, Pick::of(L::leftHalf)},
        {"43 below the top: second row", {p.minX() + 20, p.maxY() - 43}, Pick::of(L::topLeftQuarter)},
        {"gap split in the middle, left", {p.minX() + 58.9, p.maxY() - 20}, Pick::of(L::leftHalf)},
        {"gap split in the middle, right", {p.minX() + 59, p.maxY() - 20}, Pick::of(L::rightHalf)},
        {"third row, middle", {p.minX() + 111, p.maxY() - 95}, Pick::of(L::centerThird)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(picker.pick(c.at), c.expected);
    }
    // The hold area reaches 16 points out. The third point is 35.9 above the panel's top, so the
    // panel's own margin would not cover it; the button has to count as well, or the panel would
    // be lost on the way from one to the other.
    EXPECT_TRUE(picker.holds({p.minX() - 15.9, p.minY() - 15.9}));
    EXPECT_FALSE(picker.holds({p.minX() - 16.1, p.minY()}));
    EXPECT_TRUE(picker.holds({400 + 14 + 15.9, 714 + 15.9}));  // beside the button, the enclosing corner
    EXPECT_FALSE(picker.holds({p.maxX() + 16, 600}));
}
