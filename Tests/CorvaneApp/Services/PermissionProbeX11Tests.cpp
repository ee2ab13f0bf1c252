// The X11 probes against a private X display.
#include <gtest/gtest.h>

#include "Platform/Permissions/PermissionProbe.hpp"
#include "Support/Services/PrivateDisplay.hpp"

using namespace corvane;

TEST(PermissionProbes, XInputAndXTestOnARealDisplay) {
    // No server is expected at display 999, so both probes have to answer false instead of
    // failing.
    EXPECT_FALSE(probes::displayReachable(std::string(":999")));
    EXPECT_FALSE(probes::inputExtensionAvailable(std::string(":999")));
    corvane::test::PrivateDisplay display;
    if (!display.start({.windowManager = false})) FAIL() << display.why();
    // Only the display name is given; the three X11 answers have to hold with the other two
    // settings left empty.
    auto probe = PermissionProbe::make({display.name(), std::nullopt, std::nullopt});
    EXPECT_TRUE(probe->canReadScreen());
    EXPECT_TRUE(probe->canListenToKeys());
    EXPECT_TRUE(probe->canSynthesizeInput());
}
