/*
 * Checks how display settings are read from a JSON defaults store, how they choose the host
 * screen, and how changes are announced. Each test gets its own store, hub and policy in a
 * temporary folder, so no stored value carries over. A setter writes to the store and the hub
 * signals the policy change at once, while screen changes posted to the hub wait for a pass of the
 * Qt event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/IslandModel/ScreenHub.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

class IslandDisplayPolicyTests : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    test::TemporaryFolder folder;
    // Members are built in declaration order: the store needs the folder's path, and the policy
    // needs both the store and the hub.
    DefaultsStore defaults{folder.path() / "defaults.json"};
    ScreenHub hub;
    IslandDisplayPolicy policy{defaults, &hub};
};

TEST_F(IslandDisplayPolicyTests, StoredValuesOfEveryTypeAreReadAsTheRulesSay) {
    struct Case {
        const char* name;
        std::optional<nlohmann::json> stored;
        bool follows;
        bool external;
    };
    // followsMainDisplay is off only for a stored boolean false, so even 0 reads as on. The other
    // two settings are on only for true and 1 here.
    const Case cases[] = {
        {"absent", std::nullopt, true, false},
        {"true", true, true, true},
        {"false", false, false, false},
        {"text", "no", true, false},
        {"zero", 0, true, false},
        {"one", 1, true, true},
        {"null", nullptr, true, false},
        {"list", nlohmann::json::array({false}), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key :
             {IslandDisplayPolicy::followsMainDisplayKey, IslandDisplayPolicy::showsOnExternalWhenClosedKey,
              IslandDisplayPolicy::hidesIdleStandInKey}) {
            // An empty optional removes the key, while the "null" row stores a real JSON null.
            if (c.stored)
                defaults.set(key, *c.stored);
            else
                defaults.remove(key);
        }
        EXPECT_EQ(policy.followsMainDisplay(), c.follows);
        EXPECT_EQ(policy.showsOnExternalWhenClosed(), c.external);
        EXPECT_EQ(policy.hidesIdleStandIn(), c.external);
        EXPECT_EQ(policy.settings().followsMainDisplay, c.follows);
    }
}

TEST_F(IslandDisplayPolicyTests, WrongTypedKeysDecideTheHostScreen) {
    // A text stored for the switch counts as on (the main screen); a stored false picks the other
    // screen, and with one screen the island stays on it.
    const std::vector<ScreenFacts> one{{"one", {0, 0, 1920, 1080}, {0, 24, 1920, 1056}, {}, {}, 0}};
    std::vector<ScreenFacts> two = one;
    two.push_back({"two", {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, {}, {}, 0});
    defaults.set(IslandDisplayPolicy::followsMainDisplayKey, "off");
    EXPECT_EQ(IslandScreenChoice::target(one, policy.settings()), 0u);
    EXPECT_EQ(IslandScreenChoice::target(two, policy.settings()), 0u);
    defaults.set(IslandDisplayPolicy::followsMainDisplayKey, false);
    EXPECT_EQ(IslandScreenChoice::target(one, policy.settings()), 0u);
    EXPECT_EQ(IslandScreenChoice::target(two, policy.settings()), 1u);
}

TEST_F(IslandDisplayPolicyTests, SettersWriteBooleansAndAnnounce) {
    QSignalSpy policyChanged(&hub, &ScreenHub::displayPolicyChanged);
    QSignalSpy screensChanged(&hub, &ScreenHub::screenParametersChanged);
    policy.setHidesIdleStandIn(true);
    policy.setShowsOnExternalWhenClosed(true);
    EXPECT_EQ(defaults.value(IslandDisplayPolicy::hidesIdleStandInKey), nlohmann::json(true));
    EXPECT_EQ(policyChanged.count(), 2);
    // Running the loop proves that neither setter queued a screen change.
    QCoreApplication::processEvents();
    EXPECT_EQ(screensChanged.count(), 0);

    // Following the main display can move the island, so this setter also posts a screen change,
    // seen only after processEvents.
    policy.setFollowsMainDisplay(false);
    EXPECT_EQ(defaults.value(IslandDisplayPolicy::followsMainDisplayKey), nlohmann::json(false));
    EXPECT_EQ(policyChanged.count(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(screensChanged.count(), 1);
}

TEST_F(IslandDisplayPolicyTests, ScreenChangesAreCoalescedToOnePerPass) {
    QSignalSpy screensChanged(&hub, &ScreenHub::screenParametersChanged);
    QSignalSpy surfaceChanged(&hub, &ScreenHub::notchSurfaceDidChange);
    hub.postScreenParametersChanged();
    hub.postScreenParametersChanged();
    hub.postScreenParametersChanged();
    EXPECT_EQ(screensChanged.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(screensChanged.count(), 1);
    // A post after the pass is delivered again, so merging covers only the posts waiting for the
    // same pass.
    hub.postScreenParametersChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(screensChanged.count(), 2);
    // Named posts signal without a pass of the loop, and the unrelated name adds nothing to the
    // count.
    hub.post("corvane.surfaceChanged");
    hub.post("corvane.somethingElse");
    EXPECT_EQ(surfaceChanged.count(), 1);
}

}  // namespace
}  // namespace corvane
