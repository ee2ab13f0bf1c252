#include <gtest/gtest.h>

#include <QWidget>

#include "CorvaneApp/Widgets/Framework/ArrangeFixture.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"

namespace corvane {
namespace {

std::vector<std::string> ids(const std::vector<WidgetSection>& sections) {
    std::vector<std::string> result;
    for (const auto& section : sections) result.push_back(section.id);
    return result;
}

class BuiltinWidgetsTest : public test::ArrangeFixture {};

TEST_F(BuiltinWidgetsTest, ThirteenInRegistryOrderWithTheirTabsColumnsAndSwitches) {
    const WidgetRegistry widgets = registry();
    std::vector<std::string> order;
    for (const auto& widget : widgets.widgets()) order.push_back(widget->id());
    EXPECT_EQ(order, builtinWidgetIDs());
    struct Row {
        const char* id;
        IslandTab tab;
        WidgetColumn column;
        bool toggleable;
        bool on;
    };
    const Row rows[] = {
        {"calendar", IslandTab::dashboard, WidgetColumn::leading, true, true},
        {"calls", IslandTab::calls, WidgetColumn::full, false, true},
        {"media", IslandTab::home, WidgetColumn::full, true, true},
        {"systemControls", IslandTab::home, WidgetColumn::leading, true, true},
        {"keymap", IslandTab::home, WidgetColumn::leading, true, true},
        {"sound", IslandTab::home, WidgetColumn::trailing, true, true},
        {"battery", IslandTab::home, WidgetColumn::full, true, true},
        {"system", IslandTab::dashboard, WidgetColumn::trailing, true, false},
        {"tray", IslandTab::shelf, WidgetColumn::full, false, true},
        {"clipboard", IslandTab::clipboard, WidgetColumn::full, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const auto& widget = *widgets.widgets()[size_t(std::find(order.begin(), order.end(), row.id) - order.begin())];
        EXPECT_EQ(widget.tab(), row.tab);
        EXPECT_EQ(widget.column(), row.column);
        EXPECT_EQ(widget.isToggleable(), row.toggleable);
        EXPECT_EQ(widget.isEnabled(), row.on);
        EXPECT_FALSE(widget.demandsAttention());
        EXPECT_EQ(widget.placement() == WidgetPlacement::topBar, std::string(row.id) == "battery");
        EXPECT_EQ(widget.hasButtonRow(), std::string(row.id) == "systemControls");
        EXPECT_EQ(widget.isFallback(), std::string(row.id) == "keymap");
    }
}

// A fresh home: the tabs of the table, and the key map standing in the leading column while the
// system controls have no section of their own.
TEST_F(BuiltinWidgetsTest, FreshTabsAndHomeSections) {
    const WidgetRegistry widgets = registry();
    EXPECT_EQ(widgets.visibleTabs(),
              (std::vector<IslandTab>{IslandTab::home, IslandTab::dashboard, IslandTab::shelf, IslandTab::clipboard,
                                      IslandTab::calls, IslandTab::agents}));
    EXPECT_EQ(
        ids(widgets.sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::home, WidgetColumn::leading)),
        std::vector<std::string>{"keymap"});
    firstSteps.restart(Date::now());
    EXPECT_EQ(
        ids(widgets.sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::home, WidgetColumn::full)),
        std::vector<std::string>{"firstSteps"});

    // Moved to the wide row (as the arrange mode stores it), the key map draws full width.
    WidgetArrangement::setColumn(defaults, WidgetColumn::full, "keymap");
    firstSteps.setProgress(FirstSteps{});
    EXPECT_EQ(
        ids(widgets.sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::home, WidgetColumn::full)),
        std::vector<std::string>{"keymap"});
    EXPECT_TRUE(widgets.sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::home, WidgetColumn::leading)
                    .empty());

    // Call notes off: no Calls tab; the stand-in switches read JSON Booleans only.
    defaults.set("meetings.enabled", false);
    defaults.set("widget.clipboard.enabled", 0);
    EXPECT_EQ(widgets.visibleTabs(), (std::vector<IslandTab>{IslandTab::home, IslandTab::dashboard, IslandTab::shelf,
                                                             IslandTab::clipboard, IslandTab::agents}));
    // The repository switch alone keeps the Agents tab.
    defaults.set("widget.calendar.enabled", false);
    defaults.set("widget.repository.enabled", false);
    EXPECT_EQ(widgets.visibleTabs(), (std::vector<IslandTab>{IslandTab::home, IslandTab::shelf, IslandTab::clipboard}));
}

// The rail's widget names the rail's model, so the arrange mode finds it wherever it is shown; the
// agents widget hands on how its kept section catches up.
TEST_F(BuiltinWidgetsTest, TheRailWidgetNamesItsModelAndTheAgentsWidgetItsUpdate) {
    BuiltinWidgetModels models;
    models.defaults = &defaults;
    models.firstSteps = &firstSteps;
    models.keyMapTips = &tips;
    models.controls = &controls;
    int updates = 0;
    models.agents.isEnabled = [] { return true; };
    models.agents.section = [](QWidget* parent) { return new QWidget(parent); };
    models.agents.update = [&](QWidget*) { ++updates; };
    const auto widgets = makeBuiltinWidgets(models);
    for (const auto& widget : widgets) {
        SCOPED_TRACE(widget->id());
        const auto* carrier = dynamic_cast<const ButtonRowCarrier*>(widget.get());
        EXPECT_EQ(carrier != nullptr, widget->hasButtonRow());
        if (carrier) {
            EXPECT_EQ(carrier->controls(), &controls);
        }
        EXPECT_EQ(bool(widget->sectionUpdate()), widget->id() == "agents" || widget->id() == "firstSteps");
    }
    WidgetRegistry registry(widgets, defaults);
    const auto sections =
        registry.sections(PanelStackContent::tab, WidgetPlacement::panel, IslandTab::agents, WidgetColumn::full);
    ASSERT_EQ(ids(sections), std::vector<std::string>{"agents"});
    ASSERT_TRUE(sections.front().update);
    sections.front().update(nullptr);
    EXPECT_EQ(updates, 1);
}

// Agents switched off hide the Agents tab, although the repository widget, which only shows the
// folders agents work in, stays switched on; agents that wait for an answer or are still to be
// connected bring it back.
TEST_F(BuiltinWidgetsTest, AgentsSwitchedOffHideTheAgentsTabThatTheRepositoryOtherwiseKeeps) {
    BuiltinWidgetModels models;
    models.defaults = &defaults;
    models.firstSteps = &firstSteps;
    models.keyMapTips = &tips;
    bool agentsOn = true;
    bool waiting = false;
    bool unconfigured = false;
    models.agents.isEnabled = [&] { return agentsOn; };
    models.agents.waitsForPerson = [&] { return waiting; };
    models.agents.noHooksInstalled = [&] { return unconfigured; };
    models.agents.section = [](QWidget* parent) { return new QWidget(parent); };
    models.repository.agentsShown = [&] { return agentsOn; };
    const WidgetRegistry widgets(makeBuiltinWidgets(models), defaults);
    const auto showsAgentsTab = [&] {
        const auto tabs = widgets.visibleTabs();
        return std::find(tabs.begin(), tabs.end(), IslandTab::agents) != tabs.end();
    };
    struct Case {
        const char* name;
        bool agentsOn, waiting, unconfigured, repositoryOn;
        bool shown;
    };
    const Case cases[] = {
        {"agents on", true, false, false, true, true},
        {"agents declined", false, false, false, true, false},
        {"agents declined, one waits for an answer", false, true, false, true, true},
        {"nothing connected yet", false, false, true, true, true},
        {"agents on, repository off", true, false, false, false, true},
        {"both off", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agentsOn = c.agentsOn;
        waiting = c.waiting;
        unconfigured = c.unconfigured;
        defaults.set("widget.repository.enabled", c.repositoryOn);
        EXPECT_EQ(showsAgentsTab(), c.shown);
    }
    // The repository's own switch is still what it stores.
    agentsOn = false;
    defaults.set("widget.repository.enabled", true);
    const auto repository = std::find_if(widgets.widgets().begin(), widgets.widgets().end(),
                                         [](const auto& w) { return w->id() == "repository"; });
    ASSERT_NE(repository, widgets.widgets().end());
    EXPECT_TRUE((*repository)->isEnabled());
}

// The media widget follows the now-playing model's switch and offers its section only while the
// model has a track, a refusal or a remembered track to show.
TEST_F(BuiltinWidgetsTest, TheMediaWidgetReadsItsModel) {
    BuiltinWidgetModels models;
    models.defaults = &defaults;
    models.firstSteps = &firstSteps;
    models.keyMapTips = &tips;
    bool enabled = true;
    bool something = false;
    models.media.isEnabled = [&] { return enabled; };
    models.media.hasSomethingToShow = [&] { return something; };
    models.media.section = [](QWidget* parent) { return new QWidget(parent); };
    const auto widgets = makeBuiltinWidgets(models);
    const auto media = std::find_if(widgets.begin(), widgets.end(), [](const auto& w) { return w->id() == "media"; });
    ASSERT_NE(media, widgets.end());
    struct Case {
        bool enabled;
        bool something;
        bool section;
    };
    for (const Case c : {Case{true, false, false}, Case{true, true, true}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << "on " << c.enabled << ", something " << c.something);
        enabled = c.enabled;
        something = c.something;
        EXPECT_EQ((*media)->isEnabled(), c.enabled);
        EXPECT_EQ(bool((*media)->panelSection()), c.section);
    }
    // The model's switch wins over a stored value it has not written.
    defaults.set("widget.media.enabled", false);
    enabled = true;
    EXPECT_TRUE((*media)->isEnabled());
}

}  // namespace
}  // namespace corvane
