/*
 * Pins how an owner text, names parted by commas, is read and how items are grouped by it. The
 * lead found in each text decides its group, so an item with several owners lands in one group and
 * isn't repeated.
 */
#include <gtest/gtest.h>

#include "Meetings/MeetingOwners.hpp"

namespace corvane {
namespace {

// "you" leads wherever it stands, and the others keep their order. "Everyone" counts as such when
// it is the sole name, compared without case or marks.
TEST(MeetingOwnersTable, LeadAndOtherNames) {
    struct Case {
        std::string owner;
        std::optional<std::string> lead;
        std::vector<std::string> others;
        bool everyone;
    };
    const std::vector<Case> cases = {
        {"Ann", "Ann", {}, false},
        {"Ann, Bo", "Ann", {"Bo"}, false},
        {"Ann, you , Bo", "you", {"Ann", "Bo"}, false},
        {" , ,", std::nullopt, {}, false},
        {"ÉVERYONE", "ÉVERYONE", {}, true},
        {"Everyone, Ann", "Everyone", {"Ann"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        EXPECT_EQ(MeetingOwners::lead(c.owner), c.lead);
        EXPECT_EQ(MeetingOwners::others(c.owner), c.others);
        EXPECT_EQ(MeetingOwners::isEveryone(c.owner), c.everyone);
    }
}

// You come first, then names as they appear, then everyone, then the unowned: "Ann, You" goes
// under You, so Ann keeps the items at 2 and 7.
TEST(MeetingOwnersTable, GroupsByRankThenFirstAppearance) {
    const std::vector<std::optional<std::string>> owners = {"Bo",       std::nullopt, "Ann", "everyone",
                                                            "Ann, You", "Bo",         "",    "Ann"};
    const auto groups = MeetingOwners::grouped(owners, [](const auto& owner) { return owner; });
    std::vector<std::optional<std::string>> leads;
    std::vector<size_t> sizes;
    for (const auto& [lead, items] : groups) {
        leads.push_back(lead);
        sizes.push_back(items.size());
    }
    EXPECT_EQ(leads, (std::vector<std::optional<std::string>>{"You", "Bo", "Ann", "everyone", std::nullopt}));
    // An empty owner text names nobody and joins the unowned.
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 2, 2, 1, 2}));
}

}  // namespace
}  // namespace corvane
