/*
 * Checks how settings pages and anchors are named, how sub pages fold into the pages that hold
 * them, and how the model remembers the place, all without a widget. Names and folding meet in the
 * store: the model reads a stored name, folds the page and later writes the folded page's name
 * back. It writes only after restorePlace() has handed it a store, so tests about storing restore
 * first. Signal counters tell real changes apart from calls that set the value already in force.
 * The display switches take another path, through a policy attached to the model.
 */
#include <gtest/gtest.h>

#include <set>

#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "Foundation/Version.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::IsolatedTest;

// These texts are what gets stored, so they are fixed apart from the enumerator names: voice is
// kept as "dictation" and the text "voice" is refused. Parsing is exact, so "General" with a
// capital fails too. The loop runs over the full list of panes, so a pane added there without
// matching text fails here.
TEST(SettingsPaneTest, TextValuesRoundTripAndVoiceIsDictation) {
    for (SettingsPane pane : kAllSettingsPanes) {
        SCOPED_TRACE(std::string(toString(pane)));
        EXPECT_EQ(parseSettingsPane(toString(pane)), pane);
    }
    EXPECT_EQ(toString(SettingsPane::voice), "dictation");
    EXPECT_EQ(parseSettingsPane("voice"), std::nullopt);
    EXPECT_EQ(parseSettingsPane("General"), std::nullopt);
    EXPECT_EQ(parseSettingsPane(""), std::nullopt);
}

TEST(SettingsPaneTest, FoldingKeepsSubPagesInsideTheirHolder) {
    struct Case {
        SettingsPane pane;
        SettingsPane kept;
    };
    // The first six rows are sub pages and their holders; the last three are pages that fold to
    // themselves.
    const Case cases[] = {
        {SettingsPane::widgets, SettingsPane::appearance},
        {SettingsPane::shelf, SettingsPane::appearance},
        {SettingsPane::policy, SettingsPane::agents},
        {SettingsPane::about, SettingsPane::general},
        {SettingsPane::guide, SettingsPane::general},
        {SettingsPane::privacy, SettingsPane::general},
        {SettingsPane::voice, SettingsPane::voice},
        {SettingsPane::clipboard, SettingsPane::clipboard},
        {SettingsPane::permissions, SettingsPane::permissions},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.pane)));
        EXPECT_EQ(folded(c.pane), c.kept);
    }
    // Every folded page is one the sidebar lists.
    std::set<SettingsPane> sidebar(kSidebarSettingsPanes.begin(), kSidebarSettingsPanes.end());
    // Covers the panes the table above leaves out as well. A page folded to one outside the
    // sidebar would leave the sidebar with no entry to mark for it.
    for (SettingsPane pane : kAllSettingsPanes) EXPECT_TRUE(sidebar.count(folded(pane))) << toString(pane);
}

// pane() here is the free function that maps an anchor to its page. Revealing a setting opens that
// page, so the answer has to be a folded one: the widget switches belong to appearance, not to the
// widgets pane.
TEST(SettingsPaneTest, AnchorsLiveOnSidebarPages) {
    EXPECT_EQ(pane(SettingsAnchor::calendars), SettingsPane::appearance);
    EXPECT_EQ(pane(SettingsAnchor::windowLayouts), SettingsPane::appearance);
    EXPECT_EQ(pane(SettingsAnchor::microphoneInput), SettingsPane::voice);
    EXPECT_EQ(pane(SettingsAnchor::language), SettingsPane::voice);
    EXPECT_EQ(pane(SettingsAnchor::permissionAccessibility), SettingsPane::permissions);
    EXPECT_EQ(parseSettingsAnchor("permissionInputMonitoring"), SettingsAnchor::permissionInputMonitoring);
    EXPECT_EQ(parseSettingsAnchor("Calendars"), std::nullopt);
    // The widget switches, which the open island's empty tab and arrange mode open.
    EXPECT_EQ(pane(SettingsAnchor::widgets), SettingsPane::appearance);
    EXPECT_EQ(parseSettingsAnchor("widgets"), SettingsAnchor::widgets);
    EXPECT_EQ(toString(SettingsAnchor::widgets), "widgets");
}

class SettingsModelTest : public IsolatedTest {
protected:
    // The file lies under home, a member of the base class, which is constructed before this one
    // and so can be used in the initializer.
    DefaultsStore store{home.root() / "defaults.json"};
};

TEST_F(SettingsModelTest, RestoresTheRememberedPlaceFolded) {
    struct Case {
        std::optional<std::string> stored;
        SettingsPane restored;
    };
    // Two steps are at work: the text is parsed, then the page is folded. "policy" parses and
    // folds to agents. "voice" is no stored name, so like "nonsense" or a missing value it falls
    // back to general, while "dictation" gives voice.
    const Case cases[] = {
        {"widgets", SettingsPane::appearance}, {"about", SettingsPane::general},
        {"guide", SettingsPane::general},      {"privacy", SettingsPane::general},
        {"policy", SettingsPane::agents},      {"dictation", SettingsPane::voice},
        {"voice", SettingsPane::general},      {"nonsense", SettingsPane::general},
        {std::nullopt, SettingsPane::general}, {"clipboard", SettingsPane::clipboard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        // A store file per case, such as place-widgets.json, keeps one case's value from being
        // read by the next. That matters most for the case with nothing stored, which needs the
        // key to be absent.
        DefaultsStore defaults(home.root() / ("place-" + c.stored.value_or("none") + ".json"));
        if (c.stored) defaults.set(SettingsModel::kPaneKey, *c.stored);
        SettingsModel model;
        model.restorePlace(defaults);
        EXPECT_EQ(model.pane(), c.restored);
        // Restoring writes nothing back, even when the page was folded.
        if (c.stored)
            EXPECT_EQ(defaults.string(SettingsModel::kPaneKey), c.stored);
        else
            EXPECT_FALSE(defaults.contains(SettingsModel::kPaneKey));
        EXPECT_FALSE(defaults.contains(SettingsModel::kShowsCallsKey));
    }
}

TEST_F(SettingsModelTest, RestoresTheCallsFlag) {
    // Calls belongs with agents here, and restoring has to keep both. Choosing a page through
    // setPane() clears the flag, so a restore that simply went that way after reading it would
    // lose it.
    store.set(SettingsModel::kPaneKey, "agents");
    store.set(SettingsModel::kShowsCallsKey, true);
    SettingsModel model;
    model.restorePlace(store);
    EXPECT_EQ(model.pane(), SettingsPane::agents);
    EXPECT_TRUE(model.showsCalls());
}

// The model gets its store from restorePlace(), which is not called here, so both setters change
// only what the model holds in memory.
TEST_F(SettingsModelTest, WritesNothingBeforeThePlaceIsRestored) {
    SettingsModel model;
    model.setPane(SettingsPane::clipboard);
    model.setShowsCalls(true);
    EXPECT_FALSE(store.contains(SettingsModel::kPaneKey));
    EXPECT_FALSE(store.contains(SettingsModel::kShowsCallsKey));
}

TEST_F(SettingsModelTest, ChoosingAPageLeavesCallsAndRemembersThePlace) {
    SettingsModel model;
    model.restorePlace(store);
    model.setShowsCalls(true);
    EXPECT_EQ(store.value(SettingsModel::kShowsCallsKey), nlohmann::json(true));

    model.setPane(SettingsPane::policy);
    EXPECT_EQ(model.pane(), SettingsPane::agents);
    EXPECT_FALSE(model.showsCalls());
    EXPECT_EQ(store.string(SettingsModel::kPaneKey), "agents");
    // Leaving Calls is written as false; the key is not removed.
    EXPECT_EQ(store.value(SettingsModel::kShowsCallsKey), nlohmann::json(false));

    // Choosing the page already shown still leaves the Calls page.
    model.setShowsCalls(true);
    // The pane is agents before and after, so an early return on an unchanged pane would leave the
    // Calls page open.
    model.setPane(SettingsPane::agents);
    EXPECT_FALSE(model.showsCalls());

    model.setPane(SettingsPane::voice);
    EXPECT_EQ(store.string(SettingsModel::kPaneKey), "dictation");
}

TEST_F(SettingsModelTest, TellsObserversOnlyOfRealChanges) {
    SettingsModel model;
    int paneChanges = 0, callsChanges = 0;
    QObject::connect(&model, &SettingsModel::paneChanged, [&] { ++paneChanges; });
    QObject::connect(&model, &SettingsModel::showsCallsChanged, [&] { ++callsChanges; });
    // General and no Calls page are the values a new model starts with, so setting them again must
    // stay silent.
    model.setPane(SettingsPane::general);
    model.setShowsCalls(false);
    EXPECT_EQ(paneChanges, 0);
    EXPECT_EQ(callsChanges, 0);
    // Widgets folds to appearance, a real move away from general, and counts once. Of the two
    // identical calls after it only the first signals.
    model.setPane(SettingsPane::widgets);
    model.setShowsCalls(true);
    model.setShowsCalls(true);
    EXPECT_EQ(paneChanges, 1);
    EXPECT_EQ(callsChanges, 1);
}

TEST_F(SettingsModelTest, RevealOpensThePageWithAFreshRequest) {
    SettingsModel model;
    model.restorePlace(store);
    model.setShowsCalls(true);
    int requests = 0;
    QObject::connect(&model, &SettingsModel::revealRequestChanged, [&] { ++requests; });

    model.reveal(SettingsAnchor::microphoneInput);
    ASSERT_TRUE(model.revealRequest());
    // A copy, because the next reveal replaces the request in the model; a reference would end up
    // comparing the new request with itself.
    auto first = *model.revealRequest();
    EXPECT_EQ(first.anchor, SettingsAnchor::microphoneInput);
    EXPECT_EQ(model.pane(), SettingsPane::voice);
    EXPECT_FALSE(model.showsCalls());
    EXPECT_EQ(store.string(SettingsModel::kPaneKey), "dictation");

    model.reveal(SettingsAnchor::microphoneInput);
    // Same anchor and same page, yet a different request. Whoever lands requests tells them apart
    // by the serial, so asking twice for one setting works twice.
    EXPECT_NE(*model.revealRequest(), first);
    EXPECT_FALSE(model.revealRequest()->serial.empty());
    EXPECT_EQ(requests, 2);
}

// The model asks a function given to its constructor for the roots; made without one, it reports
// an empty list.
TEST_F(SettingsModelTest, ProjectRootsComeFromTheProvider) {
    SettingsModel none;
    EXPECT_TRUE(none.projectRoots().empty());
    SettingsModel some([] { return std::vector<std::string>{"/a", "/b"}; });
    EXPECT_EQ(some.projectRoots(), (std::vector<std::string>{"/a", "/b"}));
}

TEST_F(SettingsModelTest, CountsEveryPageChoiceOnlyAfterThePlaceIsRestored) {
    SettingsModel model;
    std::vector<std::string> counted;
    // The view is copied into a string, since the text it points to need not outlast the call.
    model.onPageCounted = [&](std::string_view page) { counted.emplace_back(page); };
    model.setPane(SettingsPane::clipboard);
    store.set(SettingsModel::kPaneKey, "about");
    model.restorePlace(store);
    // Neither the choice made before the restore nor the restore itself, which lands on general
    // through "about", counts as choosing a page.
    EXPECT_TRUE(counted.empty());

    model.setPane(SettingsPane::policy);
    model.setPane(SettingsPane::agents);
    model.reveal(SettingsAnchor::microphoneInput);
    // Counting differs from paneChanged: the second "agents" is counted although the page stayed
    // the same. Names are those of the folded page, and a reveal counts as a choice too.
    EXPECT_EQ(counted, (std::vector<std::string>{"agents", "agents", "dictation"}));
}

TEST_F(SettingsModelTest, HighlightSignalsOnlyRealChanges) {
    SettingsModel model;
    int changes = 0;
    QObject::connect(&model, &SettingsModel::highlightedChanged, [&] { ++changes; });
    model.setHighlighted(std::nullopt);
    model.setHighlighted(SettingsAnchor::sounds);
    model.setHighlighted(SettingsAnchor::sounds);
    model.setHighlighted(SettingsAnchor::displays);
    model.setHighlighted(std::nullopt);
    // Traced: nullopt to nullopt is silent, sounds is the first change, sounds again is silent,
    // displays is the second and clearing is the third.
    EXPECT_EQ(changes, 3);
    // A reveal never touches the flash itself.
    model.reveal(SettingsAnchor::sounds);
    EXPECT_EQ(model.highlighted(), std::nullopt);
}

TEST_F(SettingsModelTest, DisplaySwitchesWriteThroughThePolicyOnlyWhenChanged) {
    // Stored before the policy is made, so one switch starts from a stored value and the other two
    // from their defaults.
    store.set(IslandDisplayPolicy::hidesIdleStandInKey, true);
    IslandDisplayPolicy policy(store, nullptr);
    SettingsModel model;
    model.attachDisplayPolicy(&policy);
    EXPECT_TRUE(model.followsMainDisplay());  // on while nothing is stored
    EXPECT_TRUE(model.hidesIdleStandIn());
    EXPECT_FALSE(model.showsOnExternalWhenClosed());

    int changes = 0;
    QObject::connect(&model, &SettingsModel::displaySwitchesChanged, [&] { ++changes; });
    model.setHidesIdleStandIn(true);
    model.setFollowsMainDisplay(true);
    EXPECT_EQ(changes, 0);
    // Setting a switch to the value in force stores nothing, even when that value is only the
    // default. The key stays absent, so the switch still counts as not chosen.
    EXPECT_FALSE(store.contains(IslandDisplayPolicy::followsMainDisplayKey));

    model.setFollowsMainDisplay(false);
    model.setShowsOnExternalWhenClosed(true);
    model.setHidesIdleStandIn(false);
    // Three switches each moved to the opposite value give three signals, one for each call.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(store.value(IslandDisplayPolicy::followsMainDisplayKey), nlohmann::json(false));
    EXPECT_EQ(store.value(IslandDisplayPolicy::showsOnExternalWhenClosedKey), nlohmann::json(true));
    EXPECT_EQ(store.value(IslandDisplayPolicy::hidesIdleStandInKey), nlohmann::json(false));
}

TEST(SettingsVersionLabel, InstalledShowsTheVersionAndBuildElseTheDevelopmentLabel) {
    EXPECT_EQ(SettingsModel::versionLabel(true, "2.0", std::nullopt), "v2.0");
    // The build number goes in brackets after the version, and only for an installed program; the
    // development label leaves it out even when one is given.
    EXPECT_EQ(SettingsModel::versionLabel(true, "2.0", std::string("7")), "v2.0 (7)");
    EXPECT_EQ(SettingsModel::versionLabel(true, "2.0", std::string()), "v2.0");
    EXPECT_EQ(SettingsModel::versionLabel(false, "2.0", std::string("7")), "2.0 (built from source)");
    EXPECT_EQ(SettingsModel::versionLabel(false, "", std::string("7")), "dev (built from source)");
    // A test program runs from the build folder, not installed: the project's version all the same.
    EXPECT_EQ(SettingsModel::versionLabel(), std::string(kVersion) + " (built from source)");
}

}  // namespace
}  // namespace corvane
