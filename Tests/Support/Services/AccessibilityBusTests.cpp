// The private display's accessibility bus: a control shown on the display is found by its name.
#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>

#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

TEST(AccessibilityBusTest, ControlsAreFoundByTheirAccessibleNames) {
    PrivateDisplay display;
    PrivateDisplay::Options options;
    options.accessibilityBus = true;
    // Everything after this needs a running display, so a failed start ends the test here with the
    // display's own reason.
    if (!display.start(options)) FAIL() << display.why();
    ASSERT_TRUE(display.sessionBus());
    const auto environment = display.programEnvironment("/tmp");
    EXPECT_EQ(environment.at("DBUS_SESSION_BUS_ADDRESS"), display.sessionBus());
    EXPECT_EQ(environment.at("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), "1");

    // This must follow the start, because the application picks its display and bus when it is
    // constructed, from variables that ensureApplication() sets just before. If an application
    // already existed, both arguments would be ignored.
    ensureApplication(display.name(), display.sessionBus());
    {
        // The label and the accessible name differ on purpose: a match proves that the name set
        // here was published, not the button's text. The enclosing block destroys the button
        // before the application goes.
        QPushButton button(QStringLiteral("Allow"));
        button.setAccessibleName(QStringLiteral("Allow this command once"));
        button.show();
        std::vector<std::string> names;
        EXPECT_TRUE(waitUntil(
            [&] {
                names = display.accessibleNames();
                return std::find(names.begin(), names.end(), "Allow this command once") != names.end();
            },
            20s))
            << names.size() << " accessible names";
    }
    // The display is a local of the test and outlives this call, so the application disconnects
    // while its X server is still there.
    endApplication();
}

}  // namespace
}  // namespace corvane::test
