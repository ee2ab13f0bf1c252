/*
 * Checks how CPU load is divided into a short list of groups plus a leftover line that makes up
 * the rest of the headline figure. A ranker turns group shares and a headline into a breakdown,
 * which holds a fit for each row count from one to four. The ranker remembers earlier results to
 * keep the display steady, so tests that want a clean start build a new one or call forget. The
 * last tests cover the plain number helpers and the sampling rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SystemStats/CPUBreakdown.hpp"
#include "SystemStats/SystemSampling.hpp"

namespace corvane {
namespace {

ProcessGroup app(const char* name) { return {ProcessGroup::Kind::app, name, std::nullopt, std::nullopt}; }
ProcessGroup program(const char* name) { return {ProcessGroup::Kind::program, name, std::nullopt, std::nullopt}; }

std::vector<std::string> names(const CPUBreakdown& breakdown) {
    std::vector<std::string> out;
    for (const auto& line : breakdown.lines()) out.push_back(breakdown.name(line));
    return out;
}

// Rounds to one decimal so that leftovers obtained by subtraction compare equal to the literals.
std::vector<double> shares(const CPUBreakdown& breakdown) {
    std::vector<double> out;
    for (const auto& line : breakdown.lines()) out.push_back(std::round(line.share * 10) / 10);
    return out;
}

TEST(CPUBreakdownTests, OnlyTheLeftoverOrNothing) {
    CPUBreakdownRanker ranker;
    auto background = ranker.rank({}, 23.6);
    ASSERT_EQ(background.fits.size(), 4u);
    // With no groups to list, the whole headline becomes the leftover, and that one line fits any
    // height.
    for (int rows = 1; rows <= 4; ++rows) {
        auto fit = background.fitted(rows);
        EXPECT_EQ(names(fit), std::vector<std::string>{"System & background"});
        EXPECT_EQ(shares(fit), std::vector<double>{23.6});
    }
    // A headline of 0.8 with no groups is too small to give even a leftover line.
    EXPECT_TRUE(CPUBreakdownRanker().rank({}, 0.8).isEmpty());
}

TEST(CPUBreakdownTests, FitsForEveryRowCount) {
    CPUBreakdownRanker ranker;
    auto breakdown =
        ranker.rank({{app("Editor"), 14.2}, {program("node"), 4.1}, {ProcessGroup::spotlight(), 2.3}}, 23.6);
    EXPECT_EQ(names(breakdown), (std::vector<std::string>{"Editor", "node", "Spotlight", "System & background"}));
    // The leftover is 23.6 - (14.2 + 4.1 + 2.3) = 3.0. With three rows Spotlight joins it, giving
    // 5.3, and with two rows node does as well, giving 9.4.
    EXPECT_EQ(shares(breakdown), (std::vector<double>{14.2, 4.1, 2.3, 3.0}));
    // Each line is rounded by itself, so these add up to 23 although the headline shows 24.
    EXPECT_EQ(breakdown.displayedPercents(), (std::vector<int>{14, 4, 2, 3}));
    EXPECT_EQ(CPUBreakdown::displayedPercent(breakdown.headline), 24);
    auto three = breakdown.fitted(3);
    EXPECT_EQ(names(three), (std::vector<std::string>{"Editor", "node", "Everything else"}));
    EXPECT_EQ(shares(three), (std::vector<double>{14.2, 4.1, 5.3}));
    auto two = breakdown.fitted(2);
    EXPECT_EQ(names(two), (std::vector<std::string>{"Editor", "Everything else"}));
    EXPECT_EQ(shares(two), (std::vector<double>{14.2, 9.4}));
    // One row can't hold a group and the leftover together, so nothing is listed, yet the fit
    // still records that apps were folded away.
    EXPECT_TRUE(breakdown.fitted(1).isEmpty());
    EXPECT_TRUE(breakdown.fitted(1).leftoverHoldsApps());
    EXPECT_TRUE(breakdown.fitted(0).isEmpty());
    EXPECT_EQ(breakdown.fitted(9), breakdown);
    // Once called "Everything else", the leftover of that height keeps the name until forgotten.
    auto calmer = ranker.rank({{app("Editor"), 14.2}}, 15);
    EXPECT_TRUE(calmer.fitted(2).leftoverHoldsApps());
    ranker.forget();
    EXPECT_FALSE(ranker.rank({{app("Editor"), 14.2}}, 15.5).fitted(2).leftoverHoldsApps());
}

TEST(CPUBreakdownTests, SharesAboveTheHeadlineAreScaledDown) {
    // The shares add up to 60 against a headline of 40, so each is multiplied by 40/60 and no
    // leftover remains.
    auto breakdown = CPUBreakdownRanker().rank({{app("A"), 30}, {app("B"), 30}}, 40);
    EXPECT_EQ(shares(breakdown), (std::vector<double>{20, 20}));
    auto split = CPUBreakdownRanker().rank({{app("A"), 6.6}, {app("B"), 3.4}}, 10);
    EXPECT_EQ(split.displayedPercents(), (std::vector<int>{7, 3}));
}

TEST(CPUBreakdownTests, OrderStaysWithinOnePoint) {
    struct Case {
        std::vector<std::string> previous;
        std::vector<std::pair<const char*, double>> shares;
        std::vector<std::string> order;
    };
    // A group passes one that was ahead of it before only with a lead of a full point: 10.5
    // against 10.0 keeps B first, 11.0 doesn't. The newcomer C at 10.8 likewise stays behind both.
    // Equal shares without history go by name.
    const std::vector<Case> cases{
        {{"app:B", "app:A"}, {{"A", 10.5}, {"B", 10.0}}, {"B", "A"}},
        {{"app:B", "app:A"}, {{"A", 11.0}, {"B", 10.0}}, {"A", "B"}},
        {{"app:A", "app:B"}, {{"A", 10.5}, {"B", 10.0}, {"C", 10.8}}, {"A", "B", "C"}},
        {{}, {{"b", 5}, {"A", 5}}, {"A", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<CPUBreakdown::Line> lines;
        for (auto [name, share] : c.shares) lines.push_back({app(name), share});
        std::vector<std::string> order;
        for (const auto& line : CPUBreakdownRanker::stableOrder(lines, c.previous)) order.push_back(line.group()->name);
        EXPECT_EQ(order, c.order);
    }
    // Five candidates: three listed, every leftover holds apps.
    auto five =
        CPUBreakdownRanker().rank({{app("A"), 10}, {app("B"), 9}, {app("C"), 8}, {app("D"), 7}, {app("E"), 6}}, 50);
    EXPECT_EQ(names(five), (std::vector<std::string>{"A", "B", "C", "Everything else"}));
    for (const auto& fit : five.fits) EXPECT_TRUE(fit.leftoverHoldsApps);
}

TEST(CPUBreakdownTests, PercentsAndShares) {
    const double inf = std::numeric_limits<double>::infinity();
    // Results are held to 0 through 100, NaN shows as 0, and a half rounds up.
    const std::vector<std::pair<double, int>> cases{{-3, 0},    {std::nan(""), 0}, {250, 100},
                                                    {inf, 100}, {23.5, 24},        {23.49, 23}};
    for (auto [percent, shown] : cases) EXPECT_EQ(CPUBreakdown::displayedPercent(percent), shown) << percent;
    auto result = CPUBreakdown::shares({{app("A"), 3}, {app("B"), -1}, {app("C"), std::nan("")}}, 3, 4);
    ASSERT_EQ(result.size(), 1u);
    // 3 / (3 * 4) * 100 = 25. Negative and NaN entries are dropped, and a zero in either divisor
    // gives an empty result instead of a division by zero.
    EXPECT_DOUBLE_EQ(result.at(app("A")), 25);
    EXPECT_TRUE(CPUBreakdown::shares({{app("A"), 3}}, 0, 4).empty());
    EXPECT_TRUE(CPUBreakdown::shares({{app("A"), 3}}, 3, 0).empty());
}

TEST(CPUBreakdownTests, SamplingPaceAndGraphics) {
    // Nothing is sampled when the second flag is false. When it is true, the first flag halves the
    // interval from 6 to 3, and only both together allow a process sweep.
    EXPECT_EQ(SystemSampling::interval(true, false), std::nullopt);
    EXPECT_EQ(SystemSampling::interval(true, true), 3);
    EXPECT_EQ(SystemSampling::interval(false, true), 6);
    EXPECT_TRUE(SystemSampling::sweepsProcesses(true, true));
    EXPECT_FALSE(SystemSampling::sweepsProcesses(false, true));
    EXPECT_FALSE(SystemSampling::sweepsProcesses(true, false));
    EXPECT_EQ(GPULoad::busiest({}), std::nullopt);
    // No usable reading gives no value, which is kept apart from a real load of 0. Usable ones are
    // limited to 100 and the highest wins.
    EXPECT_EQ(GPULoad::busiest({std::nan("")}), std::nullopt);
    EXPECT_EQ(GPULoad::busiest({-5, 30}), 30);
    EXPECT_EQ(GPULoad::busiest({150, 20}), 100);
    EXPECT_EQ(GPULoad::busiest({0, 70}), 70);
}

}  // namespace
}  // namespace corvane
