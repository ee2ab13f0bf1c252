/*
 * Checks which calendars are read and how wide the cells of the day strip are. A selection holds
 * either no choice, which reads everything, or an explicit set, which may be empty and then reads
 * nothing. The tests follow that difference through changing a tick, storing, loading and the
 * summary text. The width test is separate and works on plain numbers.
 */
#include <gtest/gtest.h>

#include "Calendar/CalendarDayAgenda.hpp"
#include "Calendar/CalendarSelection.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

namespace {

class CalendarSelectionTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
};

TEST_F(CalendarSelectionTest, UnchosenReadsEverythingAndTheFirstPickListsWhatIsThere) {
    const auto unchosen = CalendarSelection::unchosen();
    EXPECT_TRUE(unchosen.includes("never-seen"));
    EXPECT_FALSE(unchosen.readsNothing());
    const std::vector<std::string> present{"A", "B", "C"};
    // The first change starts from the calendars present, so unticking B leaves A and C instead of
    // an empty set.
    EXPECT_EQ(unchosen.setting("B", false, present).chosen, (std::set<std::string>{"A", "C"}));
    EXPECT_EQ(unchosen.setting("D", true, present).chosen, (std::set<std::string>{"A", "B", "C", "D"}));
    // Ticking all that is present is not the same as no choice: the explicit set would leave out a
    // calendar added later.
    EXPECT_NE(unchosen, (CalendarSelection{std::set<std::string>{"A", "B", "C"}}));
    const CalendarSelection chosen{std::set<std::string>{"A"}};
    EXPECT_EQ(chosen.setting("Z", false, present), chosen);
}

TEST_F(CalendarSelectionTest, StoredFormRoundTrips) {
    const CalendarSelection selection{std::set<std::string>{"b", "a", "C"}};
    // Sorted by character code, so the capital C comes before a and b.
    EXPECT_EQ(selection.stored(), (std::vector<std::string>{"C", "a", "b"}));
    EXPECT_EQ(CalendarSelection::fromStored(std::nullopt), CalendarSelection::unchosen());
    EXPECT_EQ(CalendarSelection::unchosen().stored(), std::nullopt);
    // An empty list is a choice of nothing, whereas an absent value means no choice. Merging the
    // two when loading would turn every calendar back on.
    const auto empty = CalendarSelection::fromStored(std::vector<std::string>{});
    EXPECT_TRUE(empty.readsNothing());
    EXPECT_FALSE(empty.includes("A"));
    EXPECT_EQ((CalendarSelection::fromStored(std::vector<std::string>{"x", "x"}).chosen), (std::set<std::string>{"x"}));
}

TEST_F(CalendarSelectionTest, Summaries) {
    const std::vector<std::string> present{"A", "B", "C"};
    EXPECT_EQ(CalendarSelection::unchosen().summary({}),
              "Nobody has picked yet, so all 0 are read — including any you add later.");
    // X is chosen but not present, so it is not counted: one of three.
    EXPECT_EQ((CalendarSelection{std::set<std::string>{"A", "X"}}.summary(present)),
              "Reading 1 of 3. Now that you have picked, a calendar added later stays off until you tick it too.");
    const std::string nothing = "Nothing is ticked, so the calendar shows no events. Tick one to bring it back.";
    EXPECT_EQ((CalendarSelection{std::set<std::string>{}}.summary(present)), nothing);
    // A choice that matches nothing present reads like an empty one.
    EXPECT_EQ((CalendarSelection{std::set<std::string>{"X"}}.summary(present)), nothing);
    EXPECT_EQ((CalendarSelection{std::set<std::string>{"A"}}.summary({})), nothing);
}

TEST_F(CalendarSelectionTest, StripCellWidths) {
    struct Case {
        double width, expected;
    };
    // With cells of at least 30 and gaps of 2, as many whole cells as fit share the width. 300
    // holds nine with eight gaps, so each is 284 / 9, about 31.56; 250 holds seven, (250 - 12) / 7
    // = 34. If not even one fits, or the width is infinite, the minimum is returned.
    const Case cases[] = {{300, (300.0 - 16) / 9},
                          {250, 34},
                          {100, 32},
                          {31, 31},
                          {20, 30},
                          {30, 30},
                          {std::numeric_limits<double>::infinity(), 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_NEAR(DayStripFit::cellWidth(c.width, 30, 2), c.expected, 1e-9);
    }
    // A minimum of zero gives zero.
    EXPECT_EQ(DayStripFit::cellWidth(100, 0, 2), 0);
}

}  // namespace
