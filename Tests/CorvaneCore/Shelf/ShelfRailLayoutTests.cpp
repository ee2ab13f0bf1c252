#include <gtest/gtest.h>

#include <string>

#include "Shelf/ShelfRailLayout.hpp"

using namespace corvane;

namespace {

struct Point {
    double x, y;
    std::optional<ShelfRailDestination> expected;
};

// A rail 104 × 300: Downloads above 146, a gap to 154, Trash to the bottom; each row holds its top
// edge.
TEST(ShelfRailLayoutBands, TwoRowsSplitTheRail) {
    EXPECT_EQ(ShelfRailLayout::rowHeight(300), 146);
    const auto D = ShelfRailDestination::downloads, T = ShelfRailDestination::trash;
    for (const Point& p :
         {Point{50, 0, D}, Point{50, 145.9, D}, Point{50, 146, std::nullopt}, Point{50, 153.9, std::nullopt},
          Point{50, 154, T}, Point{50, 300, T}, Point{50, 300.1, std::nullopt}, Point{-0.1, 100, std::nullopt},
          Point{104, 100, D}, Point{104.1, 100, std::nullopt}, Point{0, 299, T}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(ShelfRailLayout::destination(p.x, p.y, 104, 300, true), p.expected);
    }
}

// An empty shelf has nothing to send anywhere: no point of its rail is a destination.
TEST(ShelfRailLayoutBands, WithoutDestinationsTheRailGivesNone) {
    for (const Point& p :
         {Point{0, 0, std::nullopt}, Point{50, 100, std::nullopt}, Point{50, 290, std::nullopt},
          Point{104, 300, std::nullopt}, Point{50, 300.5, std::nullopt}, Point{-1, 10, std::nullopt}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(ShelfRailLayout::destination(p.x, p.y, 104, 300, false), p.expected);
    }
}

// However short the rail, its two rows never overlap and the gap stays between them.
TEST(ShelfRailLayoutBands, AShortRailKeepsItsRowsApart) {
    EXPECT_EQ(ShelfRailLayout::rowHeight(4), 0);
    for (double height : {70.0, 20.0, 8.0}) {
        const double row = ShelfRailLayout::rowHeight(height);
        EXPECT_DOUBLE_EQ(2 * row + ShelfRailLayout::gap, height) << height;
        for (double y = 0; y <= height; y += 0.5) {
            const auto hit = ShelfRailLayout::destination(50, y, 104, height, true);
            if (y < row)
                EXPECT_EQ(hit, ShelfRailDestination::downloads) << height << " " << y;
            else if (y < height - row)
                EXPECT_EQ(hit, std::nullopt) << height << " " << y;
            else
                EXPECT_EQ(hit, ShelfRailDestination::trash) << height << " " << y;
        }
    }
}

}  // namespace
