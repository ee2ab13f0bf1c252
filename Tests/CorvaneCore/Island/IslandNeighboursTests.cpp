/*
 * Checks the text forms of the island's small enums and the hit test of the row of picture chips.
 * One template does the round trip for all three enums, taking the array of values, the expected
 * names and the parser. The names must stand in the same order as the array.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "Island/DropBoxValues.hpp"
#include "Island/IslandNeighbours.hpp"

namespace corvane {
namespace {

template <typename T, size_t N, typename Parse>
void expectRoundTrip(const std::array<T, N>& all, const std::vector<std::string>& names, Parse parse) {
    // Has to be an ASSERT: the loop indexes names by the array's size and would read past the end
    // if it were shorter.
    ASSERT_EQ(all.size(), names.size());
    for (size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(toString(all[i]), names[i]);
        EXPECT_EQ(parse(names[i]), all[i]);
    }
    // Text values match exactly: no case folding, no blanks.
    EXPECT_FALSE(parse(""));
    EXPECT_FALSE(parse(" " + names[0]));
    // This only tests case folding if the first name starts with a lower-case letter.
    std::string upper = names[0];
    upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
    EXPECT_FALSE(parse(upper));
}

TEST(IslandNeighboursTest, TextValuesRoundTripInDeclarationOrder) {
    expectRoundTrip(kAllIslandTabs, {"home", "dashboard", "tray", "clipboard", "calls", "agents"}, parseIslandTab);
    expectRoundTrip(kAllShelfRailDestinations, {"downloads", "trash"}, parseShelfRailDestination);
    expectRoundTrip(kAllPictureFormats, {"jpeg", "png", "heic", "webp", "avif", "tiff", "gif", "bmp"},
                    parsePictureFormat);
}

TEST(IslandNeighboursTest, PictureRowWithoutRoomOrChipsOffersNothing) {
    const PictureOffer two{{PictureTarget::format(PictureFormat::jpeg), PictureTarget::onePDF()}, 2};
    // Two chips need more than the one 6-pt gap.
    EXPECT_FALSE(two.target(3, 5, {0, 0, 6, 30}));
    // Width 7 leaves one point after the gap, half a point per chip, so x 0.25 falls in the first.
    EXPECT_EQ(two.target(0.25, 5, {0, 0, 7, 30}), PictureTarget::format(PictureFormat::jpeg));
    EXPECT_FALSE(PictureOffer::none().target(3, 5, {0, 0, 300, 30}));
    const PictureOffer one{{PictureTarget::onePDF()}, 3};
    // A single chip has no gap and fills the row, whose far corner still counts as inside.
    EXPECT_EQ(one.target(300, 30, {0, 0, 300, 30}), PictureTarget::onePDF());
}

}  // namespace
}  // namespace corvane
