#include <gtest/gtest.h>

#include "CorvaneApp/IslandModel/TopPanelRoomReader.hpp"

namespace corvane {
namespace {

using Items = std::optional<std::vector<IslandRect>>;

// 1920 wide with a 24-px top panel: the 185-wide stand-in spans 867.5 to 1052.5.
ScreenFacts desktop(double x = 0) { return {"desktop", {x, 0, 1920, 1080}, {x, 24, 1920, 1056}, {}, {}, 0}; }
IslandRect icon(double x, double y = 2, double width = 20, double height = 20) { return {x, y, width, height}; }

TEST(TopPanelRoomReaderTest, RoomUpToTheFirstTrayIconRightOfTheHousing) {
    struct Case {
        const char* name;
        std::vector<ScreenFacts> screens;
        std::optional<std::size_t> island;
        // nullopt stands for no tray host and an empty vector for a tray without icons; both end
        // in no room.
        Items items;
        std::optional<double> room;
    };
    const Case cases[] = {
        {"an icon 40 right of the housing", {desktop()}, 0, Items{{icon(1092.5)}}, 40},
        {"the nearest of several, in any order", {desktop()}, 0, Items{{icon(1800), icon(1500), icon(1890)}}, 447.5},
        {"an icon left of the housing is ignored though closer", {desktop()}, 0, Items{{icon(800), icon(1600)}}, 547.5},
        {"an icon at the housing's centre counts, with no room", {desktop()}, 0, Items{{icon(960)}}, 0},
        {"just left of the centre does not", {desktop()}, 0, Items{{icon(959.5)}}, std::nullopt},
        {"the band's edges with their 1-px slack", {desktop()}, 0, Items{{icon(1700, -1, 20, 26)}}, 647.5},
        {"an icon reaching below the band", {desktop()}, 0, Items{{icon(1700, 2, 20, 24)}}, std::nullopt},
        {"an icon starting above the screen", {desktop()}, 0, Items{{icon(1700, -1.5, 20, 10)}}, std::nullopt},
        {"an icon without width", {desktop()}, 0, Items{{icon(1700, 2, 0, 20)}}, std::nullopt},
        {"an icon on the next screen", {desktop(), desktop(1920)}, 0, Items{{icon(1920 + 1500)}}, std::nullopt},
        {"the island's screen need not be the first", {desktop(), desktop(1920)}, 1, Items{{icon(1920 + 1500)}}, 447.5},
        {"an icon across the screen's right edge", {desktop()}, 0, Items{{icon(1910)}}, std::nullopt},
        {"a tray without icons", {desktop()}, 0, Items{std::vector<IslandRect>{}}, std::nullopt},
        {"no tray host", {desktop()}, 0, std::nullopt, std::nullopt},
        {"no screens", {}, std::nullopt, Items{{icon(1500)}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TopPanelRoomReader::measure(c.screens, c.island, c.items), c.room);
    }

    // A taller top panel makes a taller band.
    const ScreenFacts tall{"tall", {0, 0, 1920, 1080}, {0, 30, 1920, 1050}, {}, {}, 0};
    // The icon ends at 2 + 28 = 30, inside this band but past the 25 that a 24-px panel allows
    // with its slack.
    EXPECT_EQ(TopPanelRoomReader::measure({tall}, 0, Items{{icon(1100, 2, 20, 28)}}), 47.5);
}

TEST(TopPanelRoomReaderTest, BudgetKeepsAMarginAndIsReadOncePerFiveSeconds) {
    int reads = 0;
    Items items = Items{{icon(1092.5)}};
    TopPanelRoomReader reader([] { return std::vector<ScreenFacts>{desktop()}; },
                              [](const std::vector<ScreenFacts>&) { return std::optional<std::size_t>(0); },
                              [&] {
                                  ++reads;
                                  return items;
                              });
    // 40 of room less a margin of 16 leaves 24.
    EXPECT_EQ(reader.trailingBudget(Date{1000}), 24);
    items = Items{{icon(1062.5)}};
    // The icon has moved, but a reading 4.9 seconds old is still served. At exactly 5 seconds it
    // has expired and the items are read again.
    EXPECT_EQ(reader.trailingBudget(Date{1004.9}), 24);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(reader.trailingBudget(Date{1005}), 0) << "10 of room is less than the margin";
    EXPECT_EQ(reads, 2);

    // Nothing measured is kept as long too.
    items = std::nullopt;
    EXPECT_EQ(reader.trailingBudget(Date{1010}), std::nullopt);
    items = Items{{icon(1092.5)}};
    EXPECT_EQ(reader.trailingBudget(Date{1014}), std::nullopt);
    EXPECT_EQ(reads, 3);

    // A clock set back does not keep the old reading for the time it moved.
    EXPECT_EQ(reader.trailingBudget(Date{900}), 24);
    EXPECT_EQ(reads, 4);
}

}  // namespace
}  // namespace corvane
