// Following the desktop's colour scheme: the settings portal on a private session bus each test
// starts, and GSettings on its in-memory backend (set before this program first opens GSettings),
// whose changes arrive through the GLib main loop that the Qt event loop runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Platform/Appearance/ColorScheme.hpp"
#include "Platform/Appearance/DesktopSchemeWatch.hpp"
#include "Support/Fakes/FakeSettingsPortal.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/BusDelivery.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using corvane::test::FakeSettingsPortal;
using corvane::test::waitUntil;

namespace {

// Each test gets its own bus and its own list of changes, but the GSettings values live in the
// process and are shared by all tests here. That is why the scheme is put back to light both
// before and after each test.
class DesktopSchemeWatchTest : public corvane::test::IsolatedTest {
protected:
    // GLib picks its settings backend once per process, so the variables have to be in place
    // before the first test reads the scheme.
    static void SetUpTestSuite() {
        // The installed GNOME schema over a backend of this process alone: nothing reaches dconf.
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::unsetenv("GSETTINGS_SCHEMA_DIR");
    }

    void SetUp() override {
        corvane::test::ensureApplication();
        if (!bus.start()) FAIL() << bus.why();
        // An empty reading means the key is missing, and every later expectation about GSettings
        // would then be meaningless.
        ASSERT_TRUE(ColorScheme::prefersDark().has_value()) << "the installed schema has no color-scheme key";
        ASSERT_EQ(ColorScheme::setPrefersDark(false), std::nullopt);
    }

    // The in-memory value outlives the test, so a scheme left dark would become the next test's
    // starting point.
    void TearDown() override { (void)ColorScheme::setPrefersDark(false); }

    // Records every change the watch reports.
    void record(DesktopSchemeWatch& watch) {
        // With the watch as context the connection ends with it, while the list belongs to the
        // fixture and outlives a watch local to the test body.
        QObject::connect(&watch, &DesktopSchemeWatch::changed, &watch, [this](bool dark) { seen.push_back(dark); });
    }

    corvane::test::PrivateBus bus;
    std::vector<bool> seen;
};

}  // namespace

TEST(DesktopSchemePortalValue, EachValueOfThePortalReadsAsItsScheme) {
    const struct {
        std::uint32_t value;
        // Both 0 and 2 read as not dark, and numbers above 2 give no scheme at all, which is
        // different from light.
        std::optional<bool> dark;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, std::nullopt}, {0xffffffffu, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DesktopSchemeWatch::fromPortal(c.value), c.dark);
    }
}

TEST_F(DesktopSchemeWatchTest, WithoutAPortalGSettingsIsReadAndFollowed) {
    DesktopSchemeWatch watch(QString::fromStdString(bus.address()));
    record(watch);
    EXPECT_EQ(watch.source(), DesktopSchemeWatch::Source::gsettings);
    EXPECT_FALSE(watch.prefersDark());

    ASSERT_EQ(ColorScheme::setPrefersDark(true), std::nullopt);
    // The write returns before the watch has heard of it, so the event loop has to run until the
    // change arrives.
    ASSERT_TRUE(waitUntil([&] { return watch.prefersDark(); }));
    ASSERT_EQ(ColorScheme::setPrefersDark(false), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !watch.prefersDark(); }));
    // One report for each real change, in order: the light scheme found at construction is not
    // reported.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(watch.source(), DesktopSchemeWatch::Source::gsettings);
}

TEST_F(DesktopSchemeWatchTest, AStartingSchemeIsThereAtOnceAndTheSameValueAgainSaysNothing) {
    ASSERT_EQ(ColorScheme::setPrefersDark(true), std::nullopt);
    DesktopSchemeWatch watch(QString::fromStdString(bus.address()));
    record(watch);
    EXPECT_TRUE(watch.prefersDark());
    ASSERT_EQ(ColorScheme::setPrefersDark(true), std::nullopt);
    // Runs the callbacks still pending from the repeated write; without this the empty list would
    // prove nothing.
    ASSERT_TRUE(corvane::test::handleGlibCallbacks());
    EXPECT_TRUE(seen.empty());
}

TEST_F(DesktopSchemeWatchTest, APortalThatAnswersIsFollowedAloneInBothWrappings) {
    // Each round makes a new portal and a new watch on the same bus, and both are gone before the
    // next round registers its own.
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "plain");
        seen.clear();
        FakeSettingsPortal portal(QString::fromStdString(bus.address()), 1, nested);
        ASSERT_TRUE(portal.isRegistered());
        DesktopSchemeWatch watch(QString::fromStdString(bus.address()));
        record(watch);
        ASSERT_TRUE(waitUntil([&] { return watch.source() == DesktopSchemeWatch::Source::portal; }));
        EXPECT_TRUE(watch.prefersDark());

        portal.change(2);
        ASSERT_TRUE(waitUntil([&] { return !watch.prefersDark(); }));
        // Another key of the portal, or GSettings once the portal answered, changes nothing.
        portal.changeOther(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1);
        // Same key name and a value that means dark, but in another namespace: a watch that
        // compared only the key would turn dark here.
        portal.changeOther(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1);
        ASSERT_EQ(ColorScheme::setPrefersDark(true), std::nullopt);
        // The ignored changes travel by two routes, the bus and GLib's callbacks. Both have to be
        // emptied before a scheme that stayed light says anything.
        ASSERT_TRUE(corvane::test::deliveredOnBus(portal.connection()));
        ASSERT_TRUE(corvane::test::handleGlibCallbacks());
        EXPECT_FALSE(watch.prefersDark());
        portal.change(1);
        ASSERT_TRUE(waitUntil([&] { return watch.prefersDark(); }));
        // The first true is the portal's answer of 1 replacing the light scheme from GSettings,
        // then come the changes to 2 and back to 1. The three ignored changes add no entry.
        EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
        // The next watch has to start from light again, or the portal's 1 would be no change and
        // the first true would be missing from its list.
        ASSERT_EQ(ColorScheme::setPrefersDark(false), std::nullopt);
    }
}

TEST_F(DesktopSchemeWatchTest, APortalWithoutTheAppearanceSettingsLeavesGSettingsInCharge) {
    FakeSettingsPortal portal(QString::fromStdString(bus.address()), std::nullopt);
    ASSERT_TRUE(portal.isRegistered());
    DesktopSchemeWatch watch(QString::fromStdString(bus.address()));
    // Waiting for the read shows that the portal was asked, and the next step lets its answer
    // arrive; checked earlier, the source would be GSettings in any case.
    ASSERT_TRUE(waitUntil([&] { return portal.reads() == 1; }));
    ASSERT_TRUE(corvane::test::deliveredOnBus(portal.connection()));
    EXPECT_EQ(watch.source(), DesktopSchemeWatch::Source::gsettings);
    ASSERT_EQ(ColorScheme::setPrefersDark(true), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return watch.prefersDark(); }));
}

TEST_F(DesktopSchemeWatchTest, AValueThePortalDoesNotKnowIsNoScheme) {
    // GSettings is dark beforehand, so the final dark reading shows that the portal's 7 neither
    // replaced it nor counted as light.
    ASSERT_EQ(ColorScheme::setPrefersDark(true), std::nullopt);
    FakeSettingsPortal portal(QString::fromStdString(bus.address()), 7);
    ASSERT_TRUE(portal.isRegistered());
    DesktopSchemeWatch watch(QString::fromStdString(bus.address()));
    ASSERT_TRUE(waitUntil([&] { return portal.reads() == 1; }));
    ASSERT_TRUE(corvane::test::deliveredOnBus(portal.connection()));
    EXPECT_EQ(watch.source(), DesktopSchemeWatch::Source::gsettings);
    EXPECT_TRUE(watch.prefersDark());
}
