#include <gtest/gtest.h>

#include "IslandGeometry/TopPanelRoom.hpp"

namespace corvane {
namespace {

TEST(TopPanelRoomTests, RoomRunsToTheFirstStatusItemRightOfTheHousingCentre) {
    struct Case {
        std::vector<double> items;
        std::optional<double> room;
    };
    const Case cases[] = {
        {{700, 900}, 55},         // the centre is 752.5: 700 is ignored
        {{752.5}, 0},             // exactly at the centre counts, left of the edge floors at 0
        {{752.4}, std::nullopt},  // left of the centre
        {{}, std::nullopt},
        {{1000, 860, 900}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.size());
        EXPECT_EQ(TopPanelRoom::trailing(660, 845, c.items), c.room);
    }
}

TEST(TopPanelRoomTests, ContentBudgetSubtractsTheTrailingChrome) {
    EXPECT_EQ(TopPanelRoom::trailingChrome, 16);
    EXPECT_EQ(TopPanelRoom::contentBudget(55), 39);
    EXPECT_EQ(TopPanelRoom::contentBudget(16), 0);
    EXPECT_EQ(TopPanelRoom::contentBudget(3), 0);
}

}  // namespace
}  // namespace corvane
