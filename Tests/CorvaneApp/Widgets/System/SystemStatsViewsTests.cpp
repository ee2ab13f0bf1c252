/*
 * Builds the system card straight from fixed figures, with no model or reader behind it, and
 * checks its rings, its list of busy applications and its icon cache. Figures go in through the
 * constructor, and the tests read back texts, tints, row counts and a few pixels of the rendered
 * card. Rings move towards their value over time, so a test that looks at a filled ring calls
 * settle() first. The icon cache is shared by the whole process, so its test can't assume that it
 * starts empty.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Widgets/System/SystemStatsViews.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);
// Room without limit, so the height never cuts the list short.
constexpr double kEverywhere = std::numeric_limits<double>::infinity();

ProcessGroup app(const char* name) { return {ProcessGroup::Kind::app, name, std::nullopt, std::nullopt}; }

// The three named groups add up to 14.2 + 4.1 + 2.3 = 20.6 of a headline of 23.6. The 3.0 left
// over becomes a fourth line, "System & background".
CPUBreakdown busy() {
    return CPUBreakdownRanker().rank({{app("Editor"), 14.2},
                                      {ProcessGroup{ProcessGroup::Kind::program, "node", {}, {}}, 4.1},
                                      {ProcessGroup::spotlight(), 2.3}},
                                     23.6);
}

// Waits until each ring has drawn its value to within 0.05; a ring without a figure counts as 0. A
// failed ASSERT leaves only this helper, so the calling test still goes on.
void settle(const SystemStatsContent& card) {
    for (LoadRing* ring : card.rings())
        ASSERT_TRUE(test::waitUntil([&] { return std::abs(ring->drawn() - ring->percent().value_or(0)) < 0.05; }));
}

TEST(SystemStatsViewsTests, BeforeTheFirstReading) {
    // With no stats at all the card still has three rings, graphics included; that ring is dropped
    // only once a reading comes without its figure.
    auto* view = new SystemStatsContent(std::nullopt, CPUByApp{}, kEverywhere, false);
    test::PictureHost host(view, 300);
    SystemStatsContent& card = *view;
    ASSERT_EQ(card.rings().size(), 3u);
    const char* labels[] = {"CPU", "GPU", "Memory"};
    for (size_t i = 0; i < 3; ++i) {
        LoadRing* ring = card.rings()[i];
        EXPECT_EQ(ring->label(), QString::fromLatin1(labels[i]));
        EXPECT_EQ(ring->centreText(), QStringLiteral("\u2013"));
        EXPECT_EQ(ring->toolTip(), QString::fromLatin1(labels[i]) + QStringLiteral(": measuring"));
        EXPECT_EQ(ring->accessibleDescription(), QStringLiteral("Measuring"));
    }
    EXPECT_FALSE(card.apps()->showsAnything());
    const QImage image = test::picture(&card, "system-stats-before-reading");
    // No arc: the top of each ring shows only the faint track.
    for (LoadRing* ring : card.rings()) {
        // The picture is of the whole card, so the point just inside the ring's top edge is mapped
        // from the ring to the card.
        const QPoint top = ring->mapTo(&card, QPoint(ring->width() / 2, 2));
        EXPECT_LT(test::at(image, top.x(), top.y()).blue(), 60);
    }
}

TEST(SystemStatsViewsTests, TintsAtTheirLimits) {
    // A limit belongs to the stronger tint: 75.0 is already needs and 90.0 already danger. Memory
    // has higher limits, 88 and 95.
    const std::vector<std::pair<double, QColor>> cpu{
        {74.6, Theme::running()}, {75.0, Theme::needs()}, {89.9, Theme::needs()}, {90.0, Theme::danger()}};
    for (auto [percent, tint] : cpu) EXPECT_EQ(LoadRing::cpuTint(percent), tint) << percent;
    const std::vector<std::pair<double, QColor>> memory{
        {87.9, Theme::running()}, {88.0, Theme::needs()}, {94.9, Theme::needs()}, {95.0, Theme::danger()}};
    for (auto [percent, tint] : memory) EXPECT_EQ(LoadRing::memoryTint(percent), tint) << percent;

    // In order: processor percent, memory percent, GB used, GB in total, graphics percent.
    // Graphics comes last here but is the second ring on the card.
    SystemStats stats{74.6, 70.4, 11.26, 16, 92};
    auto* view = new SystemStatsContent(stats, CPUByApp{CPUByApp::Measuring{}}, kEverywhere, true);
    test::PictureHost host(view, 300);
    SystemStatsContent& card = *view;
    settle(card);
    ASSERT_EQ(card.rings().size(), 3u);
    EXPECT_EQ(card.rings()[0]->centreText(), QStringLiteral("75%"));
    // The tint goes by the exact 74.6, not by the rounded 75% in the centre, which would already
    // be needs.
    EXPECT_EQ(card.rings()[0]->tint(), Theme::running());
    // 92 is danger by the processor's limits but would be only needs by the memory's, so this also
    // shows which scale graphics follows.
    EXPECT_EQ(card.rings()[1]->tint(), Theme::danger());
    EXPECT_EQ(card.rings()[2]->toolTip(), QStringLiteral("Memory: 70% · 11.3 of 16 GB in use"));
    EXPECT_EQ(card.rings()[2]->accessibleDescription(), QStringLiteral("70 percent, 11.3 of 16 GB in use"));
    EXPECT_EQ(card.apps()->note(), QStringLiteral("Measuring\u2026"));
    const QImage image = test::picture(&card, "system-stats-tints-measuring");
    const LoadRing* gpu = card.rings()[1];
    const QPoint top = gpu->mapTo(&card, QPoint(gpu->width() / 2, 2));
    EXPECT_TRUE(test::near(test::at(image, top.x(), top.y()), Theme::danger(), 40));
}

TEST(SystemStatsViewsTests, NoGraphicsFigureLeavesTwoRings) {
    // A breakdown without lines is a finished measurement that found nothing, so the note reads
    // "Nothing busy" and not "Measuring".
    auto* view = new SystemStatsContent(SystemStats{0, 100, 16, 16, std::nullopt}, CPUByApp{CPUBreakdown{0.5, {}}},
                                        kEverywhere, true);
    test::PictureHost host(view, 300);
    SystemStatsContent& card = *view;
    settle(card);
    ASSERT_EQ(card.rings().size(), 2u);
    EXPECT_EQ(card.rings()[0]->label(), QStringLiteral("CPU"));
    EXPECT_EQ(card.rings()[1]->label(), QStringLiteral("Memory"));
    EXPECT_EQ(card.rings()[0]->centreText(), QStringLiteral("0%"));
    EXPECT_EQ(card.rings()[1]->tint(), Theme::danger());
    EXPECT_NEAR(card.rings()[0]->width(), card.rings()[1]->width(), 1);
    EXPECT_EQ(card.apps()->note(), QStringLiteral("Nothing busy"));
    test::picture(&card, "system-stats-nothing-busy");
}

TEST(SystemStatsViewsTests, RowsFitTheRoom) {
    // The fixed heights below, and the rooms worked out from them, hold only at a text scale of 1.
    ASSERT_EQ(Theme::textScale(), 1);
    EXPECT_EQ(CPUByAppView::captionHeight(), 21);
    EXPECT_EQ(CPUByAppView::rowHeight(), 19);
    // Each room is paired with the rows that fit under the caption: 96 - 21 = 75 holds three rows
    // of 19, 40 - 21 = 19 holds exactly one, and 39.9 falls just short of it. Without a limit the
    // four lines of busy() all fit.
    const std::vector<std::pair<double, int>> rooms{{kEverywhere, 4}, {96, 3}, {40, 1}, {39.9, 0}};
    for (auto [room, rows] : rooms) {
        SCOPED_TRACE(room);
        CPUByAppView view(CPUByApp{busy()}, room);
        EXPECT_EQ(view.shownRows().size(), size_t(rows == 1 ? 0 : rows));  // one row holds no group here
        EXPECT_EQ(view.showsAnything(), rows > 1);
    }
    CPUByAppView four(CPUByApp{busy()}, kEverywhere);
    std::vector<std::string> names;
    std::vector<int> percents;
    for (const auto& row : four.shownRows()) {
        names.push_back(row.name);
        percents.push_back(row.percent);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Editor", "node", "Spotlight", "System & background"}));
    EXPECT_EQ(percents, (std::vector<int>{14, 4, 2, 3}));
    EXPECT_TRUE(four.shownRows().back().line.isLeftover());
    // The measuring note needs the caption's 21 and no row, so it appears at 21 and not at 20.
    EXPECT_FALSE(CPUByAppView(CPUByApp{CPUByApp::Measuring{}}, 20).showsAnything());
    EXPECT_TRUE(CPUByAppView(CPUByApp{CPUByApp::Measuring{}}, 21).showsAnything());

    // A room of 59 is the caption and exactly two rows: 21 + 2 * 19.
    for (auto [room, name] : std::vector<std::pair<double, const char*>>{
             {kEverywhere, "system-stats-four-rows"}, {96, "system-stats-three-rows"}, {59, "system-stats-two-rows"}}) {
        auto* view = new SystemStatsContent(SystemStats{23.6, 40, 6.4, 16, std::nullopt}, CPUByApp{busy()}, room, true);
        test::PictureHost host(view, 300);
        SystemStatsContent& card = *view;
        test::picture(&card, name);
    }
}

TEST(SystemStatsViewsTests, IconCacheHoldsSixtyFour) {
    int filled = 0;
    // Adds new names until the cache is full, however many icons other tests left in it: with 3
    // there already, 61 are added and the last is "Icon60". The loop ends only if the cache can
    // hold 64, so a lower limit would keep it running.
    while (ProcessGroupIcon::cachedCount() < 64)
        ProcessGroupIcon::image(app(("Icon" + std::to_string(filled++)).c_str()));
    // Had the cache been full from the start, no name would have been added and the last one would
    // come out as "Icon-1".
    ASSERT_GT(filled, 0);
    const std::string last = "Icon" + std::to_string(filled - 1);
    EXPECT_FALSE(ProcessGroupIcon::image(app(last.c_str())).isNull());
    EXPECT_EQ(ProcessGroupIcon::cachedCount(), 64u);  // seen before: from the cache
    ProcessGroupIcon::image(app("One more"));         // the 65th empties the cache first
    EXPECT_EQ(ProcessGroupIcon::cachedCount(), 1u);
}

}  // namespace
}  // namespace corvane
