// The island's outline as the window system gets it: in device pixels, whatever the scale.
#include <gtest/gtest.h>

#include "IslandKit/Panel/DeviceOutline.hpp"

using namespace corvane;

namespace {

struct RectCase {
    QRect logical;
    double ratio;
    PanelWindowLayer::Rect device;
};

class DeviceOutlineOfARect : public ::testing::TestWithParam<RectCase> {};

TEST_P(DeviceOutlineOfARect, CoversTheDrawnPixels) {
    const auto& c = GetParam();
    const auto rects = deviceOutline(c.logical, c.ratio);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], c.device);
}

INSTANTIATE_TEST_SUITE_P(Ratios, DeviceOutlineOfARect,
                         ::testing::Values(RectCase{{478, 0, 185, 24}, 1, {478, 0, 185, 24}},
                                           RectCase{{478, 0, 185, 24}, 2, {956, 0, 370, 48}},
                                           // Outwards at a fractional ratio: 478*1.5=717, 663*1.5=994.5.
                                           RectCase{{478, 0, 185, 25}, 1.5, {717, 0, 278, 38}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DeviceOutline, AnEmptyOutlineTakesNoInput) { EXPECT_TRUE(deviceOutline(QRect(100, 0, 185, 0), 2).empty()); }

// A rounded island at ratio 2 spans twice its logical box, and its corners stay cut.
TEST(DeviceOutline, ARoundedPathSpansTwiceItsBoxAtRatioTwo) {
    QPainterPath path;
    path.addRoundedRect(QRectF(100, 0, 400, 300), 40, 40);
    const auto rects = deviceOutline(path, 2);
    ASSERT_FALSE(rects.empty());
    QRegion region;
    for (const auto& r : rects) region += QRect(r.x, r.y, r.width, r.height);
    const QRect box = region.boundingRect();
    EXPECT_NEAR(box.left(), 200, 1);
    EXPECT_NEAR(box.top(), 0, 1);
    EXPECT_NEAR(box.width(), 800, 2);
    EXPECT_NEAR(box.height(), 600, 2);
    EXPECT_FALSE(region.contains(QPoint(202, 2)));         // the top-left corner is rounded off
    EXPECT_TRUE(region.contains(QPoint(990, 590 - 100)));  // a point the logical outline would miss
}

}  // namespace
