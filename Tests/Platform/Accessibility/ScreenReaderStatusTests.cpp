// The screen-reader switch as a private display's accessibility bus publishes it.
#include <gtest/gtest.h>

#include "Platform/Accessibility/ScreenReaderStatus.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Services/PrivateDisplay.hpp"

namespace corvane {
namespace {

// Sets the switch from a separate process, so the new value can reach a status object only over
// the bus. The value goes as a boolean inside a variant, which is what Properties.Set expects.
// Since both outputs are discarded, gdbus's exit code alone tells whether the call went through.
bool setScreenReader(const std::string& bus, bool on) {
    const auto run = test::ChildProcess::run(
        "gdbus",
        {"call", "--address", bus, "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
         "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "ScreenReaderEnabled", on ? "<true>" : "<false>"},
        {.output = test::ChildOutput::discard, .errors = test::ChildOutput::discard});
    return run.exitStatus == 0;
}

// The same status object is asked before and after each write, so a value kept from its
// construction would fail the second reading.
TEST(ScreenReaderStatusTest, FollowsTheAccessibilityBusAndIsOffWithoutIt) {
    test::ensureApplication();
    test::PrivateDisplay display;
    test::PrivateDisplay::Options options;
    options.accessibilityBus = true;
    if (!display.start(options)) FAIL() << display.why();
    const std::string bus = *display.sessionBus();

    auto status = ScreenReaderStatus::forBusAddress(bus);
    EXPECT_FALSE(status->screenReaderRuns());
    ASSERT_TRUE(setScreenReader(bus, true));
    EXPECT_TRUE(status->screenReaderRuns());
    ASSERT_TRUE(setScreenReader(bus, false));
    EXPECT_FALSE(status->screenReaderRuns());

    // A bus without the accessibility service, and no bus at all.
    test::PrivateBus bare;
    ASSERT_TRUE(bare.start()) << bare.why();
    EXPECT_FALSE(ScreenReaderStatus::forBusAddress(bare.address())->screenReaderRuns());
    // No socket exists at this path, so connecting fails, and that has to read as off just like a
    // bus that lacks the service.
    EXPECT_FALSE(ScreenReaderStatus::forBusAddress("unix:path=/nonexistent/corvane-bus")->screenReaderRuns());
}

}  // namespace
}  // namespace corvane
