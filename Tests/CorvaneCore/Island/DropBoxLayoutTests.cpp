/*
 * Pins down where a drop box puts its rows and which choice a point in it stands for. A layout
 * built from the numbers of formats and actions yields optional frames; the same layout, asked for
 * the target at a point together with the offer, answers with a format, an action or the shelf.
 * Both sides rest on PictureChipColumns, which divides a row into equal columns, so drawing and
 * hit testing must divide alike. The tests go from fixed frames to single points, then to a sweep
 * over many counts, and end with the column arithmetic alone.
 */
#include <gtest/gtest.h>

#include "Island/DropBoxLayout.hpp"

namespace corvane {
namespace {

// Numbered names make the choices distinct, so a hit on a neighbouring column can't pass for the
// right one. A count of zero or less leaves its list empty, while the offer's own count stays 1
// either way.
DropOffer offerOf(int formats, int actions) {
    DropOffer offer;
    for (int i = 0; i < formats; ++i) offer.formats.push_back({"format" + std::to_string(i)});
    for (int i = 0; i < actions; ++i) offer.actions.push_back({"action" + std::to_string(i)});
    offer.count = 1;
    return offer;
}

TEST(DropBoxLayoutTest, FramesAndHeightFollowWhichRowsThereAre) {
    struct Case {
        int formats, actions;
        double height;
        bool caption, formatRow, separator;
        // Only the top of the action row varies between cases; nullopt means there is no such row.
        std::optional<double> actionTop;
    };
    // The heights add up from the top: the shelf ends at 8 + 110 = 118, the caption takes 130 to
    // 146 and the first row starts at 154. Formats alone end at 154 + 46 = 200, actions alone at
    // 154 + 62 = 216. With both, the separator sits at 210 and the actions run from 221 to 283.
    // Negative counts lay out like zero.
    const Case cases[] = {
        {0, 0, 118, false, false, false, std::nullopt},
        {3, 0, 200, true, true, false, std::nullopt},
        {0, 2, 216, true, false, false, 154},
        {8, 5, 283, true, true, true, 221},
        {-4, -1, 118, false, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formats << " formats, " << c.actions << " actions");
        const DropBoxLayout layout(c.formats, c.actions);
        EXPECT_EQ(layout.size(), (IslandSize{540, c.height}));
        // The shelf tile spans the box's width: no tile beside it.
        EXPECT_EQ(layout.shelf(), (IslandRect{0, 8, 540, 110}));
        EXPECT_EQ(layout.caption().has_value(), c.caption);
        if (c.caption) {
            EXPECT_EQ(*layout.caption(), (IslandRect{0, 130, 540, 16}));
        }
        EXPECT_EQ(layout.formatRow().has_value(), c.formatRow);
        if (c.formatRow) {
            EXPECT_EQ(*layout.formatRow(), (IslandRect{0, 154, 540, 46}));
            EXPECT_EQ(*layout.formatChips(), (IslandRect{4, 158, 532, 38}));
        }
        EXPECT_EQ(layout.separator().has_value(), c.separator);
        if (c.separator) {
            EXPECT_EQ(*layout.separator(), (IslandRect{0, 210, 540, 1}));
        }
        // This has to stop the test on a mismatch, because the frame is dereferenced next on the
        // table's word alone.
        ASSERT_EQ(layout.actionRow().has_value(), c.actionTop.has_value());
        if (c.actionTop) {
            EXPECT_EQ(*layout.actionRow(), (IslandRect{0, *c.actionTop, 540, 62}));
        }
    }
}

TEST(DropBoxLayoutTest, PointsOfTheBoxFindChipsBoxesOrTheShelf) {
    const DropOffer offer = offerOf(8, 5);
    const DropBoxLayout layout(offer);
    // Both heights lie well inside their rows with 8 formats and 5 actions: the chips span 158 to
    // 196 and the action boxes 221 to 283.
    const double chipY = 170, actionY = 250;
    struct Case {
        double x, y;
        DropBoxTarget expected;
    };
    // Eight chips share 532 points with seven gaps of 4, so each is (532 - 28) / 8 = 63 wide: the
    // first covers 4 to 67 and the second starts at 71. Five action boxes with gaps of 8 are (540
    // - 32) / 5 = 101.6 wide, which puts 105.6 in the middle of the first gap. Points on a row's
    // outer edges, 536 and 540, still belong to the last column.
    const Case cases[] = {
        {0, 8, DropBoxTarget::shelf()},                       // the shelf tile's corners
        {539.9, 117.9, DropBoxTarget::shelf()},               //
        {420, 8, DropBoxTarget::shelf()},                     // the right end is the shelf's too
        {419.9, 60, DropBoxTarget::shelf()},                  //
        {4, chipY, DropBoxTarget::choice(offer.formats[0])},  //
        {4 + 63 + 2, chipY, DropBoxTarget::shelf()},          // in the gap after the first chip
        {4 + 67 + 1, chipY, DropBoxTarget::choice(offer.formats[1])},
        {536, chipY, DropBoxTarget::choice(offer.formats[7])},    // the strip's right edge
        {2, chipY, DropBoxTarget::shelf()},                       // the strip's inset
        {10, 157, DropBoxTarget::shelf()},                        // just above the chips
        {10, 158, DropBoxTarget::choice(offer.formats[0])},       //
        {0, actionY, DropBoxTarget::choice(offer.actions[0])},    //
        {540, actionY, DropBoxTarget::choice(offer.actions[4])},  //
        {101.6 + 4, actionY, DropBoxTarget::shelf()},             // a gap between boxes: w = 101.6
        {270, 215, DropBoxTarget::shelf()},                       // between separator and actions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(layout.target(c.x, c.y, offer), c.expected);
    }
    // With nothing to choose, points outside the shelf tile count as the shelf too: 0 is above its
    // top at 8, and 150 is below the box's end at 118.
    const DropOffer empty = offerOf(0, 0);
    for (double y : {0.0, 60.0, 117.0, 150.0})
        EXPECT_EQ(DropBoxLayout(empty).target(200, y, empty), DropBoxTarget::shelf());
}

// The chips and boxes are drawn with PictureChipColumns; every drawn column's centre and edges hit
// its own choice, and every gap between two falls to the shelf.
TEST(DropBoxLayoutTest, DrawnColumnsAndTheHitTestAgreeForEveryCount) {
    // Starting both loops at zero also covers boxes that lack one row or both.
    for (int formats = 0; formats <= 8; ++formats)
        for (int actions = 0; actions <= 9; ++actions) {
            SCOPED_TRACE(testing::Message() << formats << " formats, " << actions << " actions");
            const DropOffer offer = offerOf(formats, actions);
            const DropBoxLayout layout(offer);
            // A failed ASSERT inside this lambda leaves only the lambda, so the action row is
            // still checked when the format row fails.
            auto check = [&](const std::optional<IslandRect>& row, double spacing,
                             const std::vector<DropChoice>& choices) {
                if (choices.empty()) {
                    EXPECT_FALSE(row.has_value());
                    return;
                }
                ASSERT_TRUE(row.has_value());
                // The frames are placed in the same row and with the same spacing constant that
                // the box uses; a different spacing here would shift the expected columns away
                // from the hit test's.
                const auto frames = PictureChipColumns{spacing}.place(static_cast<int>(choices.size()), *row);
                ASSERT_EQ(frames.size(), choices.size());
                // The columns must use up the row, with no rest left at the right end.
                EXPECT_DOUBLE_EQ(frames.back().right(), row->right());
                for (size_t i = 0; i < frames.size(); ++i) {
                    const IslandRect& f = frames[i];
                    const double cy = f.y + f.height / 2;
                    // The edge points sit 0.01 inside the column, so rounding in the frame
                    // arithmetic can't tip them into a gap.
                    for (double x : {f.x + f.width / 2, f.left() + 0.01, f.right() - 0.01})
                        EXPECT_EQ(layout.target(x, cy, offer), DropBoxTarget::choice(choices[i])) << i;
                    if (i + 1 < frames.size()) {
                        EXPECT_EQ(layout.target(f.right() + spacing / 2, cy, offer), DropBoxTarget::shelf()) << i;
                    }
                }
            };
            check(layout.formatChips(), DropBoxLayout::stripSpacing, offer.formats);
            check(layout.actionRow(), DropBoxLayout::actionSpacing, offer.actions);
        }
}

TEST(PictureChipColumnsTest, ColumnsShareTheWidthAndAskForRoomWhenItIsOpen) {
    const PictureChipColumns columns{6};
    // Without a proposed size, three columns ask for 168 = 3 × 52 + 2 × 6; a proposed width and
    // height are taken as they are.
    EXPECT_EQ(columns.sizeThatFits(3), (IslandSize{168, 30}));
    EXPECT_EQ(columns.sizeThatFits(3, 300.0, 40.0), (IslandSize{300, 40}));
    // Three gaps of 6 leave 118 - 18 = 100 for four columns. A width of 10 would leave -8, which
    // is held at 0.
    EXPECT_DOUBLE_EQ(columns.columnWidth(4, 118), 25);
    EXPECT_DOUBLE_EQ(columns.columnWidth(4, 10), 0);  // too narrow for the gaps
    EXPECT_TRUE(columns.place(0, {0, 0, 100, 30}).empty());
    // The columns are (106 - 6) / 2 = 50 wide and keep the row's origin: 10 to 60, then 66 to 116.
    EXPECT_EQ(columns.place(2, {10, 5, 106, 30}), (std::vector<IslandRect>{{10, 5, 50, 30}, {66, 5, 50, 30}}));
    // Here x counts from the row's left edge. Both edges of a column belong to it, so 50 is column
    // 0 and 56 is column 1, while 53 falls in the gap. A row whose columns have shrunk to zero
    // width has no hit at 5.
    EXPECT_EQ(columns.column(-0.1, 2, 106), std::nullopt);
    EXPECT_EQ(columns.column(106.1, 2, 106), std::nullopt);
    EXPECT_EQ(columns.column(53, 2, 106), std::nullopt);
    EXPECT_EQ(columns.column(50, 2, 106), 0);
    EXPECT_EQ(columns.column(56, 2, 106), 1);
    EXPECT_EQ(columns.column(5, 4, 10), std::nullopt);
}

}  // namespace
}  // namespace corvane
