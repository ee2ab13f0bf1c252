#include <gtest/gtest.h>

#include "CorvaneApp/MainWindow/MainWindowRules.hpp"
#include "CorvaneApp/MainWindow/WindowFrameAutosave.hpp"

namespace corvane {
namespace {

using Detail = MainWindowRules::Detail;

TEST(MainWindowRulesTest, SidebarHighlightsTheHolderOfASubPage) {
    EXPECT_EQ(MainWindowRules::highlightedEntry(SettingsPane::widgets), SettingsPane::appearance);
    EXPECT_EQ(MainWindowRules::highlightedEntry(SettingsPane::shelf), SettingsPane::appearance);
    EXPECT_EQ(MainWindowRules::highlightedEntry(SettingsPane::policy), SettingsPane::agents);
    EXPECT_EQ(MainWindowRules::highlightedEntry(SettingsPane::privacy), SettingsPane::general);
    EXPECT_EQ(MainWindowRules::highlightedEntry(SettingsPane::permissions), SettingsPane::permissions);
}

TEST(MainWindowRulesTest, CallsPageNeedsCallNotesAndALibrary) {
    EXPECT_TRUE(MainWindowRules::callsAvailable(true, true));
    EXPECT_FALSE(MainWindowRules::callsAvailable(false, true));
    EXPECT_FALSE(MainWindowRules::callsAvailable(true, false));
    // A remembered Calls place does not count while the page is not available.
    EXPECT_FALSE(MainWindowRules::callsIsPlace(false, true));
    EXPECT_TRUE(MainWindowRules::callsIsPlace(true, true));
    EXPECT_FALSE(MainWindowRules::callsIsPlace(true, false));
}

TEST(MainWindowRulesTest, DetailFollowsThePlaceAndTheSearchText) {
    struct Case {
        bool callsIsPlace;
        std::string query;
        Detail detail;
    };
    const Case cases[] = {
        {true, "", Detail::callsPage},
        {true, "   ", Detail::callsPage},
        {true, " \t ", Detail::callsPage},
        {true, "mic", Detail::settingsColumn},
        {true, "  x ", Detail::settingsColumn},
        {true, "\n", Detail::settingsColumn},  // only spaces and tabs count as blank
        {false, "", Detail::settingsColumn},
        {false, "mic", Detail::settingsColumn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(MainWindowRules::detail(c.callsIsPlace, c.query), c.detail);
    }
}

TEST(MainWindowRulesTest, SearchShortcutGoesToTheCallsPageOnlyWhenItIsThePlace) {
    EXPECT_EQ(MainWindowRules::searchTarget(true), MainWindowRules::SearchTarget::callsPage);
    EXPECT_EQ(MainWindowRules::searchTarget(false), MainWindowRules::SearchTarget::sidebar);
}

TEST(MainWindowRulesTest, OpensCentredSlightlyAboveTheMiddle) {
    struct Case {
        QRect visible;
        QSize size;
        QPoint origin;
    };
    const Case cases[] = {
        // 1280×800 free area: centre 64 px above the middle.
        {QRect(0, 0, 1280, 800), QSize(940, 620), QPoint(170, 26)},
        // A panel at the top moves the free area down.
        {QRect(0, 28, 1280, 772), QSize(940, 620), QPoint(170, 42)},
        // Too little room above: the top stays inside the free area.
        {QRect(0, 0, 1280, 700), QSize(940, 620), QPoint(170, 0)},
        // Taller than the free area: the bottom stays inside.
        {QRect(0, 0, 1000, 500), QSize(940, 620), QPoint(30, -120)},
        // A second screen to the right.
        {QRect(1280, 0, 1920, 1080), QSize(940, 620), QPoint(1770, 144)},
        // Halves round away from zero.
        {QRect(0, 0, 1001, 801), QSize(940, 620), QPoint(31, 26)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible.width());
        EXPECT_EQ(MainWindowRules::centredOrigin(c.visible, c.size), c.origin);
    }
}

TEST(WindowFrameAutosaveTest, KeepsASavedFrameOnlyWhenItFitsAScreen) {
    const QSize minimum(816, 560);
    const std::vector<QRect> screens{QRect(0, 0, 1280, 800)};
    EXPECT_EQ(WindowFrameAutosave::usableFrame(QRect(100, 50, 900, 600), minimum, screens), QRect(100, 50, 900, 600));
    // Smaller than the minimum: grown to it.
    EXPECT_EQ(WindowFrameAutosave::usableFrame(QRect(10, 20, 300, 200), minimum, screens), QRect(10, 20, 816, 560));
    // On a screen that is gone.
    EXPECT_EQ(WindowFrameAutosave::usableFrame(QRect(3000, 50, 900, 600), minimum, screens), std::nullopt);
    // Barely overlapping: not enough to reach.
    EXPECT_EQ(WindowFrameAutosave::usableFrame(QRect(1250, 780, 900, 600), minimum, screens), std::nullopt);
    EXPECT_EQ(WindowFrameAutosave::usableFrame(QRect(1200, 700, 900, 600), minimum, screens),
              QRect(1200, 700, 900, 600));
}

}  // namespace
}  // namespace corvane
