// The private display's window manager: a size request has been dealt with once it caught up.
#include <gtest/gtest.h>

#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Wait.hpp"

// Xlib last: its macros (None, Bool, Status) would break the other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

TEST(PrivateDisplayWindowManager, ASizeBelowTheMinimumEndsAtTheMinimumOnceItCaughtUp) {
    PrivateDisplay display;
    if (!display.start()) FAIL() << display.why();
    // Once it answers, the window manager is past its start, when it could miss a window mapped.
    ASSERT_TRUE(display.windowManagerCaughtUp());
    Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);
    const ::Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 100, 100, 400, 300, 0, 0, 0);
    XSizeHints hints{};
    hints.flags = PMinSize;
    hints.min_width = 320;
    hints.min_height = 240;
    XSetWMNormalHints(x, window, &hints);
    XMapWindow(x, window);
    XSync(x, False);
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = display.describe(window);
        return shown && shown->viewable;
    })) << display.windowTree();

    for (const auto& [width, height] : {std::pair{100, 80}, std::pair{360, 100}, std::pair{500, 400}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ASSERT_TRUE(display.requestSize(window, width, height));
        // Read at once: the window manager has applied its rules already.
        const auto now = display.describe(window);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->width, std::max(width, 320));
        EXPECT_EQ(now->height, std::max(height, 240));
    }
    XCloseDisplay(x);
}

}  // namespace
}  // namespace corvane::test
