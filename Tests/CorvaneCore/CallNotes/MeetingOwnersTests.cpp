/*
 * Pins down how a comma-separated owner text is split into names, how one name is picked as the
 * lead, and how items are grouped and sorted by that lead. The first two tests work on single
 * texts, while the last two pass lists to grouped and ordered with a callback that gives an item's
 * owner. The ranking they check puts "You" first, then named people, then "everyone", then items
 * without an owner.
 */
#include <gtest/gtest.h>

#include "CallNotes/MeetingOwners.hpp"

namespace corvane {
namespace {

TEST(MeetingOwnersTable, LeadAndOtherNames) {
    struct Case {
        std::optional<std::string> owner;
        std::vector<std::string> names;
        std::optional<std::string> lead;
        std::vector<std::string> others;
    };
    // A name that reads "You" becomes the lead wherever it stands, so "Ana, You" leads with "You"
    // and leaves Ana; otherwise these cases take the first name. Entries that are blank after
    // trimming vanish, which is why " , ,\t," has no names and no lead.
    const std::vector<Case> cases = {
        {std::nullopt, {}, std::nullopt, {}},
        {"", {}, std::nullopt, {}},
        {" , ,\t,", {}, std::nullopt, {}},
        {"Ann", {"Ann"}, "Ann", {}},
        {"Ana, You", {"Ana", "You"}, "You", {"Ana"}},
        {"Ana, Ben", {"Ana", "Ben"}, "Ana", {"Ben"}},
        {"Ana, Ana", {"Ana", "Ana"}, "Ana", {}},
        // Others are compared with the lead as exact text.
        {"You, you", {"You", "you"}, "You", {"you"}},
        {"Everyone, You", {"Everyone", "You"}, "You", {"Everyone"}},
        {"Ann, y\u00D3u , Bo", {"Ann", "y\u00D3u", "Bo"}, "y\u00D3u", {"Ann", "Bo"}},
        // Only spaces and tabs are trimmed: a line break keeps the entry from reading "You".
        {"Ana,\nYou", {"Ana", "\nYou"}, "Ana", {"\nYou"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner.value_or("(none)"));
        EXPECT_EQ(MeetingOwners::split(c.owner), c.names);
        EXPECT_EQ(MeetingOwners::lead(c.owner), c.lead);
        EXPECT_EQ(MeetingOwners::others(c.owner), c.others);
    }
}

TEST(MeetingOwnersTable, YouAndEveryoneIgnoreCaseAndAccentsButNotBlanks) {
    struct Case {
        std::string name;
        bool you, everyone;
    };
    // These checks do not trim, so " You" fails here even though split would hand it over without
    // the space. The whole name has to match, so "Yours" fails too.
    const std::vector<Case> cases = {
        {"You", true, false},           {"YOU", true, false},        {"Y\u00F3u", true, false},
        {" You", false, false},         {"\nYou", false, false},     {"everyone", false, true},
        {"\u00C9VERYONE", false, true}, {"Everybody", false, false}, {"Yours", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeetingOwners::isYou(c.name), c.you);
        EXPECT_EQ(MeetingOwners::isEveryone(c.name), c.everyone);
    }
}

TEST(MeetingOwnersTable, GroupsByRankThenFirstAppearance) {
    const std::vector<std::optional<std::string>> owners = {"Ben", std::nullopt, "Ana", "everyone", "Ana, You",
                                                            "Ben", "",           "Ana", "you",      "Everyone, You"};
    size_t calls = 0;
    const auto groups = MeetingOwners::grouped(owners, [&](const auto& owner) {
        ++calls;
        return owner;
    });
    // The callback runs once per item, so asking for the owner again while sorting would fail
    // here.
    EXPECT_EQ(calls, owners.size());
    std::vector<std::optional<std::string>> leads;
    std::vector<size_t> sizes;
    for (const auto& [lead, items] : groups) {
        leads.push_back(lead);
        sizes.push_back(items.size());
    }
    // "You" and "you" are two groups of the first rank, the first met first; Ben met before Ana.
    EXPECT_EQ(leads, (std::vector<std::optional<std::string>>{"You", "you", "Ben", "Ana", "everyone", std::nullopt}));
    // The last group holds two items because an empty owner counts as no owner, like nullopt.
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 1, 2, 2, 1, 2}));
    // The result is the groups laid end to end, with input order kept inside a group: "Everyone,
    // You" comes before "you" although it stands after it in the input.
    const auto ordered = MeetingOwners::ordered(owners, [](const auto& owner) { return owner; });
    EXPECT_EQ(ordered, (std::vector<std::optional<std::string>>{"Ana, You", "Everyone, You", "you", "Ben", "Ben", "Ana",
                                                                "Ana", "everyone", std::nullopt, ""}));
}

TEST(MeetingOwnersTable, NoItemsGiveNoGroups) {
    const std::vector<int> none;
    EXPECT_TRUE(MeetingOwners::grouped(none, [](int) { return std::optional<std::string>(); }).empty());
    EXPECT_TRUE(MeetingOwners::ordered(none, [](int) { return std::optional<std::string>(); }).empty());
}

}  // namespace
}  // namespace corvane
