/*
 * Checks, row by row, how a window manager's name and an optional forced word select the panel's
 * mode. A forced "override" or "managed" beats the choice the name would give, and a forced word
 * that is neither, as in the KWin row, still yields managed.
 */
#include <gtest/gtest.h>

#include "Platform/PanelWindows/PanelWindowLayer.hpp"

namespace corvane {
namespace {

TEST(PanelWindowModeTests, GnomeShellAndMutterGetAnOverrideRedirectPanelUnlessForced) {
    using Mode = PanelWindowLayer::Mode;
    struct Case {
        const char* windowManager;
        std::optional<std::string> forced;
        Mode mode;
    };
    const Case cases[] = {
        {"Openbox", std::nullopt, Mode::managed},
        {"GNOME Shell", std::nullopt, Mode::overrideRedirect},
        {"Mutter (Muffin)", std::nullopt, Mode::overrideRedirect},
        {"", std::nullopt, Mode::managed},
        {"Openbox", "override", Mode::overrideRedirect},
        {"GNOME Shell", "managed", Mode::managed},
        {"KWin", "something", Mode::managed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowManager);
        EXPECT_EQ(PanelWindowLayer::modeFor(c.windowManager, c.forced), c.mode);
    }
}

}  // namespace
}  // namespace corvane
