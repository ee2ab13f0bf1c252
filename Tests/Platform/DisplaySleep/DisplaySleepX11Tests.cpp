// Putting the display to sleep on a private Xvfb display, which has no DPMS: the X screen saver
// is forced on, and another client of the display reads it back as on.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "Platform/DisplaySleep/DisplaySleep.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Wait.hpp"

// Xlib after Qt: its macros break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class DisplaySleepX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = SharedDisplay::open(PrivateDisplay::Options{.windowManager = false}); }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        watcher = XOpenDisplay(display->name().c_str());
        ASSERT_NE(watcher, nullptr) << "cannot open " << display->name();
        int event = 0, error = 0;
        ASSERT_TRUE(XScreenSaverQueryExtension(watcher, &event, &error)) << "no MIT-SCREEN-SAVER";
    }
    void TearDown() override {
        if (watcher) XCloseDisplay(watcher);
    }

    // The screen saver's state as a second client of the display sees it.
    int saverState() {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        int state = -1;
        if (XScreenSaverQueryInfo(watcher, DefaultRootWindow(watcher), info)) state = info->state;
        XFree(info);
        return state;
    }

    static PrivateDisplay* display;
    Display* watcher = nullptr;
};

PrivateDisplay* DisplaySleepX11Test::display = nullptr;

TEST_F(DisplaySleepX11Test, WithoutDpmsTheScreenSaverIsForcedOnEachTime) {
    int event = 0, error = 0;
    const bool dpms = DPMSQueryExtension(watcher, &event, &error) && DPMSCapable(watcher);
    ASSERT_FALSE(dpms) << "this display offers DPMS, so the screen saver path is not the one taken";
    XForceScreenSaver(watcher, ScreenSaverReset);
    XSync(watcher, False);
    ASSERT_TRUE(waitUntil([&] { return saverState() == ScreenSaverOff; })) << saverState();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto [slept, how] = sleepDisplayNow();
        EXPECT_TRUE(slept);
        EXPECT_EQ(how, "XForceScreenSaver(active)");
        EXPECT_TRUE(waitUntil([&] { return saverState() == ScreenSaverOn; })) << saverState();
        // Woken as a key press would, so the next round starts from off.
        XForceScreenSaver(watcher, ScreenSaverReset);
        XSync(watcher, False);
        EXPECT_TRUE(waitUntil([&] { return saverState() == ScreenSaverOff; })) << saverState();
    }
}

}  // namespace
