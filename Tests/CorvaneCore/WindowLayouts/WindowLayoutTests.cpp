// The layouts' frames, unit squares and placement; the sixteen actions; the miniatures.
#include <gtest/gtest.h>

#include "WindowLayouts/LayoutMiniature.hpp"
#include "WindowLayouts/WindowLayout.hpp"
#include "WindowLayouts/WindowLayoutAction.hpp"

using namespace corvane;
using L = WindowLayout;

namespace {

// Spells out a frame for traces and failure messages; std::to_string prints six decimals, so an
// edge that was not rounded is easy to spot.
std::string show(const LayoutRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

}  // namespace

TEST(WindowLayoutGeometry, FramesInAVisibleFrame) {
    struct Case {
        L layout;
        LayoutRect visible;
        LayoutRect expected;
    };
    // Edges are rounded, not widths: the thirds of 1000 fall at 333 and 667, which leaves 334 for
    // the middle one. The y axis grows upward, so the top half starts at 350.
    const LayoutRect v{0, 0, 1000, 700};
    // Odd sizes put the middle on a half point. Across, 100 + 500.5 rounds up to 601, giving the
    // left half 501 and the right 500; upward, 400.5 becomes 401. In the last case the middle is
    // -500.5 and becomes -501, so halves round away from zero, which matters on a screen left of
    // the main one.
    const LayoutRect odd{100, 50, 1001, 701};
    const std::vector<Case> cases{
        {L::leftThird, v, {0, 0, 333, 700}},
        {L::centerThird, v, {333, 0, 334, 700}},
        {L::rightThird, v, {667, 0, 333, 700}},
        {L::leftTwoThirds, v, {0, 0, 667, 700}},
        {L::rightTwoThirds, v, {333, 0, 667, 700}},
        {L::topHalf, v, {0, 350, 1000, 350}},
        {L::bottomRightQuarter, v, {500, 0, 500, 350}},
        {L::topLeftQuarter, v, {0, 350, 500, 350}},
        {L::fullScreen, v, v},
        {L::leftHalf, odd, {100, 50, 501, 701}},
        {L::rightHalf, odd, {601, 50, 500, 701}},
        {L::topHalf, odd, {100, 401, 1001, 350}},
        {L::bottomHalf, odd, {100, 50, 1001, 351}},
        {L::leftHalf, {-1001, 0, 1001, 700}, {-1001, 0, 500, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WindowLayouts::toString(c.layout) + " in " + show(c.visible));
        EXPECT_EQ(WindowLayouts::frame(c.layout, c.visible), c.expected)
            << show(WindowLayouts::frame(c.layout, c.visible));
    }
}

TEST(WindowLayoutGeometry, NeighboursShareTheirInnerEdges) {
    // The size divides evenly by neither two nor three, so each inner edge needs rounding. Frames
    // that rounded their widths separately could leave a one-point gap or overlap between
    // neighbours.
    const LayoutRect v{13, 7, 1367, 833};
    auto f = [&](L l) { return WindowLayouts::frame(l, v); };
    EXPECT_EQ(f(L::leftHalf).maxX(), f(L::rightHalf).minX());
    EXPECT_EQ(f(L::leftThird).maxX(), f(L::centerThird).minX());
    EXPECT_EQ(f(L::centerThird).maxX(), f(L::rightThird).minX());
    EXPECT_EQ(f(L::leftTwoThirds).maxX(), f(L::rightThird).minX());
    EXPECT_EQ(f(L::rightTwoThirds).minX(), f(L::leftThird).maxX());
    EXPECT_EQ(f(L::bottomHalf).maxY(), f(L::topHalf).minY());
    EXPECT_EQ(f(L::bottomLeftQuarter).maxY(), f(L::topLeftQuarter).minY());
}

TEST(WindowLayoutGeometry, UnitFramesGroupsAndNames) {
    // Unit squares also have y growing upward, so the top left quarter starts at 0.5 and the
    // bottom half at 0.
    EXPECT_EQ(WindowLayouts::unitFrame(L::topLeftQuarter), (LayoutRect{0, 0.5, 0.5, 0.5}));
    EXPECT_EQ(WindowLayouts::unitFrame(L::bottomHalf), (LayoutRect{0, 0, 1, 0.5}));
    const LayoutRect two = WindowLayouts::unitFrame(L::rightTwoThirds);
    EXPECT_DOUBLE_EQ(two.x, 1.0 / 3);
    EXPECT_DOUBLE_EQ(two.width, 2.0 / 3);
    EXPECT_EQ(two.height, 1);
    // One group number for each layout in picker order: halves, quarters, thirds, two thirds,
    // whole screen. The numbers must not fall along the list, since the strip opens a wider gap
    // where the group changes.
    const std::vector<int> groups{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4};
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(WindowLayouts::group(WindowLayouts::pickerOrder()[i]), groups[i]);
    EXPECT_EQ(WindowLayouts::name(L::centerThird), "Middle third");
    EXPECT_EQ(WindowLayouts::name(L::fullScreen), "Whole screen");
    EXPECT_EQ(WindowLayouts::parseWindowLayout("rightTwoThirds"), L::rightTwoThirds);
    // Names must match exactly, including case. Centre is refused because it exists as an action
    // but not as a layout.
    EXPECT_EQ(WindowLayouts::parseWindowLayout("fullscreen"), std::nullopt);
    EXPECT_EQ(WindowLayouts::parseWindowLayout("centre"), std::nullopt);
}

// The window is centred on the anchor, then moved inside the bounds one axis at a time, without
// resizing. In the last case a width of 600 centred on an anchor 500 wide would start at -50 and
// is moved to 0.
TEST(WindowLayoutGeometry, PlacementKeepsTheSizeAndClampsEachAxis) {
    const LayoutRect v{0, 0, 1000, 700};
    EXPECT_EQ(WindowLayouts::placement({800, 600}, v, v), (LayoutRect{100, 50, 800, 600}));
    // Wider than the bound: the left edges meet. Taller: the top edges meet.
    EXPECT_EQ(WindowLayouts::placement({1200, 600}, v, v), (LayoutRect{0, 50, 1200, 600}));
    // Centred, this window would run from -100 to 800. Holding its top edge at 700 puts y at -200,
    // so the overflow is at the bottom and the title bar stays in view.
    EXPECT_EQ(WindowLayouts::placement({800, 900}, v, v), (LayoutRect{100, -200, 800, 900}));
    EXPECT_EQ(WindowLayouts::centred({801, 601}, v), (LayoutRect{100, 50, 801, 601}));  // 99.5 → 100, 49.5 → 50
    // Toward an anchor near the edge, kept inside.
    EXPECT_EQ(WindowLayouts::placement({600, 700}, {0, 0, 500, 700}, v), (LayoutRect{0, 0, 600, 700}));
}

// The fourteen layouts come first, then centre and restore. Position is part of the contract,
// because index must give back the place in this list.
TEST(WindowLayoutActions, SixteenWithTheirKeysAndDefaults) {
    const auto& all = WindowLayoutAction::allCases();
    ASSERT_EQ(all.size(), 16u);
    EXPECT_EQ(all[0], WindowLayoutAction::layout(L::leftHalf));
    EXPECT_EQ(all[14], WindowLayoutAction::centre());
    EXPECT_EQ(all[15], WindowLayoutAction::restore());
    struct Case {
        std::size_t index;
        const char* key;
        uint32_t code;
        const char* name;
    };
    // Keys are built from the layouts' own names and not from the displayed ones: "centerThird" is
    // shown as "Middle third". They are written out in full here so that renaming a layout cannot
    // quietly change the key under which its shortcut is looked up.
    const std::vector<Case> cases{
        {0, "windowLayouts.shortcut.leftHalf", 123, "Left half"},
        {1, "windowLayouts.shortcut.rightHalf", 124, "Right half"},
        {2, "windowLayouts.shortcut.topHalf", 126, "Top half"},
        {3, "windowLayouts.shortcut.bottomHalf", 125, "Bottom half"},
        {4, "windowLayouts.shortcut.topLeftQuarter", 32, "Top left quarter"},
        {5, "windowLayouts.shortcut.topRightQuarter", 34, "Top right quarter"},
        {6, "windowLayouts.shortcut.bottomLeftQuarter", 38, "Bottom left quarter"},
        {7, "windowLayouts.shortcut.bottomRightQuarter", 40, "Bottom right quarter"},
        {8, "windowLayouts.shortcut.leftThird", 2, "Left third"},
        {9, "windowLayouts.shortcut.centerThird", 3, "Middle third"},
        {10, "windowLayouts.shortcut.rightThird", 5, "Right third"},
        {11, "windowLayouts.shortcut.leftTwoThirds", 14, "Left two thirds"},
        {12, "windowLayouts.shortcut.rightTwoThirds", 17, "Right two thirds"},
        {13, "windowLayouts.shortcut.fullScreen", 36, "Whole screen"},
        {14, "windowLayouts.shortcut.centre", 8, "Centre"},
        {15, "windowLayouts.shortcut.restore", 51, "Put it back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const WindowLayoutAction& a = all[c.index];
        EXPECT_EQ(a.defaultsKey(), c.key);
        EXPECT_EQ(a.defaultKeyCode(), c.code);
        EXPECT_EQ(a.name(), c.name);
        EXPECT_EQ(a.index(), c.index);
        // Looking up by key must lead back to the same action, which also shows that no two
        // actions share a key.
        EXPECT_EQ(WindowLayoutAction::withDefaultsKey(c.key), a);
    }
    EXPECT_EQ(WindowLayoutAction::kDefaultModifiers, 6400u);
    EXPECT_EQ(WindowLayoutAction::withDefaultsKey("windowLayouts.shortcut.middle"), std::nullopt);
    // Centre gets the group after the layouts' own, which end at 4 for the whole screen.
    EXPECT_EQ(WindowLayoutAction::centre().menuGroup(), 5);
    EXPECT_EQ(WindowLayoutAction::layout(L::rightTwoThirds).menuGroup(), 3);
}

TEST(LayoutMiniatures, MenuIconsOnTheirCanvas) {
    // The dereference needs an action that has an icon. Restore has none, so the last check calls
    // menuIcon directly.
    auto icon = [](const WindowLayoutAction& a) { return *LayoutMiniature::menuIcon(a); };
    const auto left = icon(WindowLayoutAction::layout(L::leftHalf));
    EXPECT_EQ(left.outline, (LayoutRect{0.5, 0.5, 17, 11}));
    // The inner area lies 2 points inside the outline on each side, which turns 17 by 11 into 13
    // by 7. The part is the layout's unit square scaled to that area, so the left half is 6.5
    // wide.
    EXPECT_EQ(left.inner, (LayoutRect{2.5, 2.5, 13, 7}));
    EXPECT_EQ(left.part, (LayoutRect{2.5, 2.5, 6.5, 7}));
    // Here y grows upward: the top quarter starts at 2.5 + 3.5 = 6.
    EXPECT_EQ(icon(WindowLayoutAction::layout(L::topRightQuarter)).part, (LayoutRect{9, 6, 6.5, 3.5}));
    const LayoutRect centre = icon(WindowLayoutAction::centre()).part;
    EXPECT_DOUBLE_EQ(centre.x, 5.75);
    // The icon's centre part is taller than the unit square used by the button grid: 4.2 is 0.6 of
    // the inner height of 7 where the grid uses 0.5, and it starts 0.2 of the way up, at 2.5 +
    // 1.4.
    EXPECT_DOUBLE_EQ(centre.y, 3.9);
    EXPECT_DOUBLE_EQ(centre.width, 6.5);
    EXPECT_DOUBLE_EQ(centre.height, 4.2);
    EXPECT_FALSE(LayoutMiniature::menuIcon(WindowLayoutAction::restore()));
}

TEST(LayoutMiniatures, TileMiniaturesKeepHairlineGaps) {
    struct Case {
        const char* what;
        LayoutRect unit;
        LayoutRect expected;
    };
    const std::vector<Case> cases{
        {"left half", WindowLayouts::unitFrame(L::leftHalf), {3, 3, 19, 24}},
        {"right half", WindowLayouts::unitFrame(L::rightHalf), {23.5, 3, 19, 24}},
        {"top half", WindowLayouts::unitFrame(L::topHalf), {3, 3, 40, 11}},
        {"bottom half", WindowLayouts::unitFrame(L::bottomHalf), {3, 15.5, 40, 11}},
        {"whole screen", WindowLayouts::unitFrame(L::fullScreen), {3, 3, 40, 24}},
        {"centre", {0.25, 0.25, 0.5, 0.5}, {13.5, 9.5, 19, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutRect r = LayoutMiniature::inTile(c.unit, 46, 30);
        // Compared field by field, so that tiny floating-point differences pass and a failure
        // names the side that is wrong.
        EXPECT_DOUBLE_EQ(r.x, c.expected.x);
        EXPECT_DOUBLE_EQ(r.y, c.expected.y);
        EXPECT_DOUBLE_EQ(r.width, c.expected.width);
        EXPECT_DOUBLE_EQ(r.height, c.expected.height);
    }
}
