/*
 * Checks what the panel stack shows and how much height is left for its flexible parts. Measured
 * pieces are merged into one PanelStackLayout, a column may claim the yielding height inside it,
 * and yieldingRoom then subtracts the fixed heights from a budget. A layout belongs to one tab,
 * and its measurements say nothing about another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Island/PanelStack.hpp"

namespace corvane {
namespace {

using Region = PanelStackLayout::Region;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(PanelStackContent, Resolve) {
    struct Case {
        bool dictating, demands, onboarding, asking;
        PanelStackContent expected;
    };
    // Attention needs both a demand and a question. Dictating suppresses it unless onboarding is
    // also on, as the first two rows show. Onboarding without attention shows nothing.
    const Case cases[] = {
        {true, true, false, true, PanelStackContent::none},
        {true, true, true, true, PanelStackContent::attentionOnly},
        {false, false, true, false, PanelStackContent::none},
        {false, true, false, true, PanelStackContent::attentionOnly},
        {false, false, false, true, PanelStackContent::tab},
        {false, true, false, false, PanelStackContent::tab},
        {false, false, false, false, PanelStackContent::tab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dictating << c.demands << c.onboarding << c.asking);
        EXPECT_EQ(PanelStackContentRules::resolve(c.dictating, c.demands, c.onboarding, c.asking), c.expected);
    }
}

TEST(PanelStackLayout, MergeAndClaim) {
    PanelStackLayout layout;
    layout.merge(PanelStackLayout::yielding(120));
    layout.merge(PanelStackLayout::stackOf(300, "home"));
    layout.merge(PanelStackLayout::stackOf(280, "tray"));
    // Yielding heights add up, 120 + 40 = 160, while the later stack of 280 doesn't replace 300.
    layout.merge(PanelStackLayout::yielding(40));
    EXPECT_EQ(layout.tab, "home") << "a tab already set stays";
    EXPECT_EQ(layout.stack, 300);
    EXPECT_EQ(layout.yieldingFullWidth, 160);

    EXPECT_EQ(PanelStackLayout::column(Region::fullWidth, 50), PanelStackLayout{});
    PanelStackLayout columns = PanelStackLayout::column(Region::leading, 200);
    columns.merge(PanelStackLayout::column(Region::trailing, 120));
    columns.merge(PanelStackLayout::yielding(30));
    // Yielding height starts out as full width, so claiming it for that region changes nothing.
    // Claiming it for a column moves the 30 there and leaves 0 behind, so it isn't counted twice.
    columns.claimYielding(Region::fullWidth);
    EXPECT_EQ(columns.yieldingFullWidth, 30);
    columns.claimYielding(Region::trailing);
    EXPECT_EQ(columns.yieldingTrailing, 30);
    EXPECT_EQ(columns.yieldingFullWidth, 0);
    EXPECT_EQ(columns.leadingColumn, 200);
    EXPECT_EQ(columns.trailingColumn, 120);
}

// The six heights are passed by position and have the same type, so swapping two of them would
// still compile.
PanelStackLayout layoutOf(double stack, double leading, double trailing, double yieldFull, double yieldLeading,
                          double yieldTrailing, const char* tab = "home") {
    return PanelStackLayout{std::string(tab), stack, leading, trailing, yieldFull, yieldLeading, yieldTrailing};
}

// Infinity means no limit. It is the answer while there is no stack height or no tab, or when the
// layout was measured for another tab.
TEST(PanelStackLayout, YieldingRoom) {
    struct Case {
        const char* name;
        PanelStackLayout layout;
        Region region;
        double budget;
        const char* tab;
        double expected;
    };
    // Full width: the fixed part is 300 - 160 = 140, so a budget of 400 leaves 260. Leading
    // column: 260 - 200 = 60 lies outside the columns and 200 - 150 = 50 is fixed inside, so 300
    // leaves 190. With a budget of 100 that would be negative, but the column may always grow to
    // its neighbour's height, 120 - 50 = 70. The part outside the columns is never below 0, and
    // neither is the result.
    const Case cases[] = {
        {"full width", layoutOf(300, 0, 0, 160, 0, 0), Region::fullWidth, 400, "home", 260},
        {"another tab", layoutOf(300, 0, 0, 160, 0, 0), Region::fullWidth, 400, "tray", kInfinity},
        {"another tab, leading", layoutOf(260, 200, 120, 0, 150, 0), Region::leading, 300, "tray", kInfinity},
        {"another tab, trailing", layoutOf(260, 200, 120, 0, 150, 0), Region::trailing, 300, "tray", kInfinity},
        {"no tab yet", PanelStackLayout{std::nullopt, 300, 0, 0, 10, 0, 0}, Region::fullWidth, 400, "home", kInfinity},
        {"no stack yet", layoutOf(0, 0, 0, 160, 0, 0), Region::fullWidth, 400, "home", kInfinity},
        {"leading column", layoutOf(260, 200, 120, 0, 150, 0), Region::leading, 300, "home", 190},
        {"leading column, small budget", layoutOf(260, 200, 120, 0, 150, 0), Region::leading, 100, "home", 70},
        {"trailing column", layoutOf(260, 120, 200, 0, 0, 150), Region::trailing, 300, "home", 190},
        {"trailing column, small budget", layoutOf(260, 120, 200, 0, 0, 150), Region::trailing, 100, "home", 70},
        {"columns taller than the stack", layoutOf(100, 200, 120, 0, 150, 0), Region::leading, 300, "home", 250},
        {"fixed part beyond the budget", layoutOf(500, 0, 0, 10, 0, 0), Region::fullWidth, 300, "home", 0},
        {"fixed column beyond the budget", layoutOf(600, 500, 0, 0, 0, 0), Region::leading, 100, "home", 0},
        {"rounds down to 1/64", layoutOf(300, 0, 0, 0, 0, 0), Region::fullWidth, 400.005, "home", 100},
        {"rounds up to 1/64", layoutOf(300, 0, 0, 0, 0, 0), Region::fullWidth, 400.01, "home", 100.015625},
        {"a column rounds too", layoutOf(260, 200, 120, 0, 150, 0), Region::leading, 300.01, "home", 190.015625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison works because results are rounded to the nearest 1/64, which a double
        // holds exactly: 100.005 becomes 100 and 100.01 becomes 100.015625.
        EXPECT_EQ(c.layout.yieldingRoom(c.region, c.budget, c.tab), c.expected);
    }
}

}  // namespace
}  // namespace corvane
