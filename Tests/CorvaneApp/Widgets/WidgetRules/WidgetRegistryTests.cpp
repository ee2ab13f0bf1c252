/*
 * Checks which tabs and widgets the island shows, by giving a registry fake widgets and a settings
 * store and reading its answers. The registry looks at the widgets and the store again on each
 * question, so several tests change a flag or a stored value after building it and simply ask
 * again. Answers are reduced to lists of ids or tabs and compared in order. A last test covers the
 * stored on/off switch on its own.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Widgets/WidgetRules/FakeWidget.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::FakeWidget;

// The fake starts enabled, in the panel and with a view. The caller keeps a shared pointer to the
// same object the registry holds, so flags set later still count.
std::shared_ptr<FakeWidget> widget(std::string id, IslandTab tab, WidgetColumn column = WidgetColumn::full) {
    auto made = std::make_shared<FakeWidget>();
    made->widgetID = std::move(id);
    made->widgetTab = tab;
    made->widgetColumn = column;
    return made;
}

// Keeps the order of the sections, so a comparison checks the arrangement as well as the
// membership.
std::vector<std::string> ids(const std::vector<WidgetSection>& sections) {
    std::vector<std::string> result;
    for (const auto& section : sections) result.push_back(section.id);
    return result;
}

std::vector<std::string> ids(const WidgetRegistry::Widgets& widgets) {
    std::vector<std::string> result;
    for (const auto& each : widgets) result.push_back(each->id());
    return result;
}

class WidgetRegistryTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};
};

// Home shows whatever its widgets do. Another tab needs at least one widget that is enabled,
// demands attention or is unconfigured.
TEST_F(WidgetRegistryTest, VisibleTabsTakeHomeAndEveryTabWithAWidgetOnWantingOrUnconfigured) {
    struct Case {
        const char* name;
        bool enabled, attention, unconfigured;
        std::vector<IslandTab> tabs;
    };
    const Case cases[] = {
        {"off", false, false, false, {IslandTab::home}},
        {"on", true, false, false, {IslandTab::home, IslandTab::calls}},
        {"wants attention", false, true, false, {IslandTab::home, IslandTab::calls}},
        {"not set up", false, false, true, {IslandTab::home, IslandTab::calls}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto calls = widget("calls", IslandTab::calls);
        calls->enabled = c.enabled;
        calls->attention = c.attention;
        calls->unconfigured = c.unconfigured;
        auto battery = widget("battery", IslandTab::dashboard);  // placement plays no part
        battery->widgetPlacement = WidgetPlacement::topBar;
        // The only dashboard widget is off, so that tab must be missing from every case.
        battery->enabled = false;
        WidgetRegistry registry({battery, calls}, defaults);
        EXPECT_EQ(registry.visibleTabs(), c.tabs);
        EXPECT_EQ(registry.demandsAttention(), c.attention);
        // This question goes by the enabled flag alone: a calls widget that is off but wants
        // attention makes its tab visible and still gives false here.
        EXPECT_EQ(registry.hasEnabledWidgets(IslandTab::calls, WidgetPlacement::panel), c.enabled);
        EXPECT_FALSE(registry.hasEnabledWidgets(IslandTab::calls, WidgetPlacement::topBar));
    }
    EXPECT_EQ(WidgetRegistry({}, defaults).visibleTabs(), std::vector<IslandTab>{IslandTab::home});
    auto tray = widget("tray", IslandTab::shelf);
    auto agents = widget("agents", IslandTab::agents);
    // Tabs come in their own fixed order, not in that of the widgets: agents is registered first,
    // yet shelf stands before it.
    EXPECT_EQ(WidgetRegistry({agents, tray}, defaults).visibleTabs(),
              (std::vector<IslandTab>{IslandTab::home, IslandTab::shelf, IslandTab::agents}));
}

TEST_F(WidgetRegistryTest, TopBarSidesPutTheAgentsTabAlone) {
    // The agents tab is taken out to the trailing side and the others keep their order, so home,
    // agents, shelf splits into home, shelf and agents.
    auto [leading, trailing] = topBarSides({IslandTab::home, IslandTab::agents, IslandTab::shelf});
    EXPECT_EQ(leading, (std::vector<IslandTab>{IslandTab::home, IslandTab::shelf}));
    EXPECT_EQ(trailing, std::vector<IslandTab>{IslandTab::agents});
    EXPECT_TRUE(topBarSides({IslandTab::home, IslandTab::calls}).second.empty());
    for (IslandTab tab : kAllIslandTabs) EXPECT_EQ(parseIslandTab(toString(tab)), tab);
    // Parsing is case-sensitive and gives nothing for an unknown word instead of falling back to a
    // tab.
    EXPECT_EQ(parseIslandTab("Home"), std::nullopt);
}

// Which widgets each content gives for one column: on, off, wanting, unconfigured, without a view.
TEST_F(WidgetRegistryTest, SectionsFollowTheContentTheColumnAndTheView) {
    auto on = widget("on", IslandTab::home);
    // Neither on, wanting nor unconfigured, so no content includes it.
    auto off = widget("off", IslandTab::home);
    off->enabled = false;
    auto wanting = widget("wanting", IslandTab::home);
    wanting->enabled = false;
    wanting->attention = true;
    auto unset = widget("unset", IslandTab::home);
    unset->enabled = false;
    unset->unconfigured = true;
    auto empty = widget("empty", IslandTab::home);
    // Enabled, but with an empty view function, so the registry leaves it out.
    empty->hasSection = false;
    // The next three each differ from the asked-for place in one respect, tab, column or
    // placement, so each filter is tested by itself.
    auto elsewhere = widget("elsewhere", IslandTab::dashboard);
    auto leading = widget("leading", IslandTab::home, WidgetColumn::leading);
    auto top = widget("top", IslandTab::home);
    top->widgetPlacement = WidgetPlacement::topBar;
    WidgetRegistry registry({on, off, wanting, unset, empty, elsewhere, leading, top}, defaults);
    struct Case {
        PanelStackContent content;
        std::vector<std::string> full;
    };
    // Being enabled is not enough for attentionOnly, which drops "on", and being unconfigured does
    // not count as attention, so "unset" goes as well.
    const Case cases[] = {
        {PanelStackContent::tab, {"on", "wanting", "unset"}},
        {PanelStackContent::attentionOnly, {"wanting"}},
        {PanelStackContent::none, {}},
    };
    for (const auto& c : cases) {
        // An enum class does not convert to a number by itself, hence the cast for the trace.
        SCOPED_TRACE(int(c.content));
        EXPECT_EQ(ids(registry.sections(c.content, WidgetPlacement::panel, IslandTab::home, WidgetColumn::full)),
                  c.full);
    }
    EXPECT_EQ(
        ids(registry.sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::home, WidgetColumn::leading)),
        std::vector<std::string>{"leading"});
    EXPECT_EQ(
        ids(registry.sections(PanelStackContent::tab, WidgetPlacement::topBar, IslandTab::home, WidgetColumn::full)),
        std::vector<std::string>{"top"});
}

// A widget that demands attention moves to the full column for as long as it does so. Its stored
// column is not overwritten, so it returns there when the flag falls. A top bar widget counts as
// full at all times.
TEST_F(WidgetRegistryTest, AttentionAndTheTopBarIgnoreTheStoredColumn) {
    auto agents = widget("agents", IslandTab::agents);
    auto battery = widget("battery", IslandTab::agents);
    battery->widgetPlacement = WidgetPlacement::topBar;
    WidgetArrangement::setColumn(defaults, WidgetColumn::leading, "agents");
    WidgetArrangement::setColumn(defaults, WidgetColumn::trailing, "battery");
    WidgetRegistry registry({agents, battery}, defaults);
    // Asks the registry anew at each call, so the flag changes below take effect without
    // rebuilding it.
    auto column = [&](WidgetColumn c) {
        return ids(registry.sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::agents, c));
    };
    EXPECT_EQ(column(WidgetColumn::leading), std::vector<std::string>{"agents"});
    EXPECT_TRUE(column(WidgetColumn::full).empty());
    agents->attention = true;
    EXPECT_EQ(column(WidgetColumn::full), std::vector<std::string>{"agents"});
    // The widget must leave its stored column while it stands in the full one, or it would show
    // twice.
    EXPECT_TRUE(column(WidgetColumn::leading).empty());
    agents->attention = false;
    EXPECT_EQ(column(WidgetColumn::leading), std::vector<std::string>{"agents"});
    // The stored trailing column is ignored because of the placement alone; battery never demands
    // attention here.
    EXPECT_EQ(registry.effectiveColumn(*battery), WidgetColumn::full);
}

// The key map stands in the leading column only while nothing else fills it.
TEST_F(WidgetRegistryTest, FallbacksShowOnlyAloneInTheirColumn) {
    struct Case {
        const char* name;
        bool controlsOn, controlsHaveView;
        std::optional<WidgetColumn> mapStored;
        std::vector<std::string> leading;
    };
    // What hides the map is a section that really shows. Controls that are on but have no view do
    // not fill the column, so in the third case the map still appears.
    const Case cases[] = {
        {"controls show", true, true, std::nullopt, {"systemControls"}},
        {"controls off", false, true, std::nullopt, {"keymap"}},
        {"controls without buttons", true, false, std::nullopt, {"keymap"}},
        {"map moved beside the sound", true, true, WidgetColumn::trailing, {"systemControls"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto controls = widget("systemControls", IslandTab::home, WidgetColumn::leading);
        controls->enabled = c.controlsOn;
        controls->hasSection = c.controlsHaveView;
        auto map = widget("keymap", IslandTab::home, WidgetColumn::leading);
        map->fallback = true;
        auto sound = widget("sound", IslandTab::home, WidgetColumn::trailing);
        // A missing value removes the entry, so each case starts from the map's own leading column
        // unless it stores another.
        WidgetArrangement::setColumn(defaults, c.mapStored, "keymap");
        WidgetRegistry registry({controls, map, sound}, defaults);
        EXPECT_EQ(ids(registry.sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::home,
                                        WidgetColumn::leading)),
                  c.leading);
        const auto trailing = ids(
            registry.sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::home, WidgetColumn::trailing));
        // Holds in the last case too: the map moved to trailing meets the sound there and stays
        // hidden, so it shows in neither column.
        EXPECT_EQ(trailing, std::vector<std::string>{"sound"});
    }
    // Alone in a column, a fallback shows.
    auto map = widget("keymap", IslandTab::home, WidgetColumn::leading);
    map->fallback = true;
    // Replaces the trailing column left in the store by the last case above.
    WidgetArrangement::setColumn(defaults, WidgetColumn::full, "keymap");
    EXPECT_EQ(ids(WidgetRegistry({map}, defaults)
                      .sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::home, WidgetColumn::full)),
              std::vector<std::string>{"keymap"});
}

// Of two widgets with one id, the first registered wins and the other is dropped entirely. The
// stored order then deals the known ids into the slots they hold: "gone" is skipped, and c and a
// swap the first and third slots around b.
TEST_F(WidgetRegistryTest, ArrangedWidgetsFollowTheStoredOrderAndTheFirstOfTwinIDs) {
    auto a = widget("a", IslandTab::home);
    auto b = widget("b", IslandTab::home);
    auto twin = widget("a", IslandTab::dashboard);
    auto c = widget("c", IslandTab::home);
    WidgetRegistry registry({a, b, twin, c}, defaults);
    EXPECT_EQ(ids(registry.arrangedWidgets()), (std::vector<std::string>{"a", "b", "c"}));
    // Set after the registry was built: the order is read at each question, not once at the start.
    defaults.set(WidgetArrangement::kOrderKey, nlohmann::json{"c", "gone", "a"});
    const auto arranged = registry.arrangedWidgets();
    EXPECT_EQ(ids(arranged), (std::vector<std::string>{"c", "b", "a"}));
    // Both twins answer "a", so only the pointer tells which of them was kept.
    EXPECT_EQ(arranged.back().get(), a.get());
    // The dropped twin was the only dashboard widget, so its tab has no section either.
    EXPECT_EQ(ids(registry.sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::dashboard,
                                    WidgetColumn::full)),
              std::vector<std::string>{});
    // A stored order that is not a list of texts counts as none.
    defaults.set(WidgetArrangement::kOrderKey, nlohmann::json{"c", 1});
    // One element that is not text voids the whole list, so the valid "c" does not move to the
    // front.
    EXPECT_EQ(ids(registry.arrangedWidgets()), (std::vector<std::string>{"a", "b", "c"}));
}

// Anything but true or false falls back to the default. A stored 1 with default false gives false,
// and the text "false" with default true gives true; neither is converted.
TEST_F(WidgetRegistryTest, ASwitchIsAJsonBooleanOnly) {
    struct Case {
        std::optional<nlohmann::json> stored;
        bool defaultValue;
        bool value;
    };
    const Case cases[] = {
        {std::nullopt, true, true},      {nlohmann::json(false), true, false}, {nlohmann::json(true), false, true},
        {nlohmann::json(0), true, true}, {nlohmann::json(1), false, false},    {nlohmann::json("false"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->dump() : "absent");
        if (c.stored)
            defaults.set("widget.media.enabled", *c.stored);
        else
            defaults.remove("widget.media.enabled");
        EXPECT_EQ((WidgetToggle{"widget.media.enabled", c.defaultValue}.value(defaults)), c.value);
    }
}

}  // namespace
}  // namespace corvane
