// System-wide hot keys on a private X display: grabs, presses through xdotool, and refusals when
// another client holds the combination.
#include <gtest/gtest.h>

#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

class HotkeyX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = SharedDisplay::open(PrivateDisplay::Options{.windowManager = false}); }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
    }

    // One xdotool for all the keys, so that the server takes them in this order.
    bool press(const std::vector<std::string>& keys) {
        std::vector<std::string> arguments{"key"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        auto run = ChildProcess::run("xdotool", arguments,
                                     {.environment = {{"DISPLAY", display->name()}},
                                      .output = ChildOutput::discard,
                                      .errors = ChildOutput::discard});
        return run.exitStatus == 0;
    }
    bool press(const std::string& keys) { return press(std::vector<std::string>{keys}); }

    static PrivateDisplay* display;
};

PrivateDisplay* HotkeyX11Test::display = nullptr;

TEST_F(HotkeyX11Test, GrabPressAndRefuseRoundTrip) {
    auto ours = HotkeyGrabber::forDisplay(display->name());
    HotkeyCenter ourCenter(ours.get());
    GlobalHotkey gate(&ourCenter);
    int presses = 0;
    ASSERT_TRUE(gate.registerHotkey({0, 768}, [&] { ++presses; }));

    ASSERT_TRUE(press("shift+super+a"));
    ASSERT_TRUE(waitUntil([&] { return presses == 1; }, std::chrono::seconds(5)));
    // Caps Lock and Num Lock on do not stop it; other modifiers, or none, do not fire it.
    ASSERT_TRUE(press("Caps_Lock"));
    ASSERT_TRUE(press("Num_Lock"));
    ASSERT_TRUE(press("shift+super+a"));
    ASSERT_TRUE(waitUntil([&] { return presses == 2; }, std::chrono::seconds(5)));
    ASSERT_TRUE(press("Caps_Lock"));
    ASSERT_TRUE(press("Num_Lock"));
    // A combination of the test's own pressed after the two: the grab hears its keys in the order
    // the server took them, so once it fired, either of the two would have fired before it.
    GlobalHotkey marker(&ourCenter);
    int markers = 0;
    ASSERT_TRUE(marker.registerHotkey({11, 768}, [&] { ++markers; }));  // Shift+Super+B
    ASSERT_TRUE(press({"super+a", "ctrl+shift+super+a", "shift+super+b"}));
    ASSERT_TRUE(waitUntil([&] { return markers == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(presses, 2);
    marker.unregister();

    // Another program holding the combination: a second client asks for it and is refused.
    auto other = HotkeyGrabber::forDisplay(display->name());
    EXPECT_EQ(other->grab(7, 0, 768), HotkeyGrabber::kTaken);
    HotkeyCenter otherCenter(other.get());
    GlobalHotkey refused(&otherCenter);
    EXPECT_FALSE(refused.registerHotkey({0, 768}, [] {}));
    EXPECT_EQ(refused.lastError(), "Shift+Super+A is already used by another app. Pick a different shortcut.");

    // Once released, the other client gets it, and ours is refused in its turn.
    gate.unregister();
    EXPECT_EQ(other->grab(7, 0, 768), HotkeyGrabber::kGrabbed);
    EXPECT_FALSE(gate.registerHotkey({0, 768}, [&] { ++presses; }));
    EXPECT_EQ(ours->grab(9, 123, 0x1800), HotkeyGrabber::kGrabbed);  // Ctrl+Alt+Left is free
    EXPECT_EQ(ours->grab(10, 300, 0), HotkeyGrabber::kUnknownKey);
}

// Where the keyboard's options let the server end the session on Ctrl+Alt+BackSpace, that chord is
// refused; without the option it is granted.
TEST_F(HotkeyX11Test, CtrlAltBackSpaceIsRefusedWhereTheServerTerminatesOnIt) {
    auto setOptions = [&](const std::vector<std::string>& arguments) {
        return ChildProcess::run("setxkbmap", arguments,
                                 {.environment = {{"DISPLAY", display->name()}},
                                  .output = ChildOutput::discard,
                                  .errors = ChildOutput::discard})
                   .exitStatus == 0;
    };
    auto ours = HotkeyGrabber::forDisplay(display->name());
    ASSERT_TRUE(setOptions({"-option", "", "-option", "terminate:ctrl_alt_bksp"}));
    EXPECT_EQ(ours->grab(1, 51, 0x1800), HotkeyGrabber::kTaken);
    EXPECT_EQ(ours->grab(2, 51, 0x1800 | 0x200), HotkeyGrabber::kGrabbed);  // with Shift it is another chord
    {
        HotkeyCenter center(ours.get());
        GlobalHotkey restore(&center);
        EXPECT_FALSE(restore.registerHotkey({51, 0x1800}, [] {}));
        EXPECT_EQ(restore.lastError(), "Ctrl+Alt+⌫ is already used by another app. Pick a different shortcut.");
    }
    ASSERT_TRUE(setOptions({"-option", ""}));
    EXPECT_EQ(ours->grab(3, 51, 0x1800), HotkeyGrabber::kGrabbed);
}

TEST_F(HotkeyX11Test, NoDisplayRefusesEveryGrab) {
    auto none = HotkeyGrabber::forDisplay(":9999");
    EXPECT_EQ(none->grab(1, 0, 768), HotkeyGrabber::kNoDisplay);
}

}  // namespace
