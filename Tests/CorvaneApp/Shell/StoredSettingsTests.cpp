#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Widgets/Framework/BuiltinWidgets.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "Island/IslandNeighbours.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
namespace fs = std::filesystem;

// A settings file as an earlier release wrote it: the shelf is stored under its old word "tray"
// (a page, a widget id, a column), beside the island's look and display settings. The code reads
// it back with the same meaning.
TEST(StoredSettingsTest, AnEarlierSettingsFileReadsTheSame) {
    test::TemporaryHome home;
    const fs::path file = home.root() / "defaults.json";
    fs::copy_file(fs::path(CORVANE_SHELL_FIXTURES) / "defaults-with-shelf.json", file);
    DefaultsStore defaults(file);

    EXPECT_EQ(parseSettingsPane("tray"), SettingsPane::shelf);
    EXPECT_EQ(toString(SettingsPane::shelf), "tray");
    EXPECT_EQ(parseIslandTab("tray"), IslandTab::shelf);
    EXPECT_EQ(toString(IslandTab::shelf), "tray");

    SettingsModel settings;
    settings.restorePlace(defaults);
    // The shelf's page is shown inside the island's page.
    EXPECT_EQ(settings.pane(), SettingsPane::appearance);
    EXPECT_FALSE(settings.showsCalls());

    EXPECT_EQ(WidgetArrangement::storedOrder(defaults), (std::vector<std::string>{"tray", "media", "agents"}));
    const auto arranged = WidgetArrangement::arranged(builtinWidgetIDs(), WidgetArrangement::storedOrder(defaults));
    ASSERT_EQ(arranged.size(), builtinWidgetIDs().size());
    EXPECT_EQ(arranged[0], "tray");
    EXPECT_EQ(arranged[5], "media");
    EXPECT_EQ(arranged[11], "agents");
    EXPECT_EQ(WidgetArrangement::column(defaults, "tray"), WidgetColumn::full);
    EXPECT_EQ(WidgetArrangement::column(defaults, "media"), WidgetColumn::leading);

    IslandAppearance look(defaults);
    EXPECT_EQ(look.storedPanelWidth(), 720);
    EXPECT_EQ(look.centreTightening(), 12);
    EXPECT_DOUBLE_EQ(look.textScale(), 1.1);
    EXPECT_EQ(look.surface(), IslandSurface::darkGlass);
    EXPECT_TRUE(look.showsClaudeUsage());
    EXPECT_FALSE(look.showsBatteryPercentage());

    IslandDisplayPolicy display(defaults, nullptr);
    EXPECT_FALSE(display.followsMainDisplay());
    EXPECT_TRUE(display.showsOnExternalWhenClosed());
    EXPECT_TRUE(display.hidesIdleStandIn());
}
