#include <gtest/gtest.h>

#include <string>

#include "Shelf/ShelfRailLayout.hpp"

using namespace corvane;

namespace {

struct Point {
    double x, y;
    std::optional<ShelfRailDestination> expected;
};

// A rail 104 × 300: the card above 228, a gap to 236, Downloads to 264, a gap to 272, Trash to the
// bottom; every band holds its top edge.
TEST(ShelfRailLayoutBands, RowsAndGapsFromTheBottom) {
    const auto A = ShelfRailDestination::shareTile, D = ShelfRailDestination::downloads,
               T = ShelfRailDestination::trash;
    for (const Point& p :
         {Point{50, 0, A}, Point{50, 227.9, A}, Point{50, 228, std::nullopt}, Point{50, 235.9, std::nullopt},
          Point{50, 236, D}, Point{50, 263.9, D}, Point{50, 264, std::nullopt}, Point{50, 271.9, std::nullopt},
          Point{50, 272, T}, Point{50, 300, T}, Point{50, 300.1, std::nullopt}, Point{-0.1, 100, std::nullopt},
          Point{104, 100, A}, Point{104.1, 100, std::nullopt}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(ShelfRailLayout::destination(p.x, p.y, 104, 300, true), p.expected);
    }
}

TEST(ShelfRailLayoutBands, WithoutDestinationsTheCardFillsTheRail) {
    for (const Point& p :
         {Point{0, 0, ShelfRailDestination::shareTile}, Point{50, 290, ShelfRailDestination::shareTile},
          Point{104, 300, ShelfRailDestination::shareTile}, Point{50, 300.5, std::nullopt},
          Point{-1, 10, std::nullopt}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(ShelfRailLayout::destination(p.x, p.y, 104, 300, false), p.expected);
    }
}

TEST(ShelfRailLayoutBands, ARailShorterThanTheRowsHasNoCard) {
    for (double y = 0; y <= 70; y += 0.5)
        EXPECT_NE(ShelfRailLayout::destination(50, y, 104, 70, true), ShelfRailDestination::shareTile) << y;
}

}  // namespace
