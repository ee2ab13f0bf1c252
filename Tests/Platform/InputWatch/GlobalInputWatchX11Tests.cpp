// The desktop-wide input watch on a private X display: modifiers, keys, clicks and scrolls sent by
// xdotool, and the program's own synthetic keys left out.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "Dictation/HoldKey.hpp"
#include "Platform/InputWatch/X11GlobalInputWatch.hpp"
#include "Platform/SyntheticKeys/SyntheticKeyCount.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

namespace f = modifierflags;

// The display is static and serves the whole suite, while each test makes its own watch and its
// own Heard.
class InputWatchX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = SharedDisplay::open(PrivateDisplay::Options{.windowManager = false}); }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // display.
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        ensureApplication();
    }

    // True means that xdotool exited with 0, not that the watch has heard the input yet; callers
    // wait for that separately.
    bool xdotool(const std::vector<std::string>& arguments) {
        auto run = ChildProcess::run("xdotool", arguments,
                                     {.environment = {{"DISPLAY", display->name()}},
                                      .output = ChildOutput::discard,
                                      .errors = ChildOutput::discard});
        return run.exitStatus == 0;
    }

    // What the watch reported, as words: "mods 0x40000", "key", "scroll".
    struct Heard {
        std::vector<std::string> said;
        void attach(GlobalInputWatch& watch) {
            // The watch is also the context object, so the connections end with it. The lambdas
            // hold `this`, so a Heard must stay where it is once attached.
            QObject::connect(&watch, &GlobalInputWatch::modifiersChanged, &watch, [this](quint64 flags) {
                char text[32];
                std::snprintf(text, sizeof text, "mods 0x%llx", static_cast<unsigned long long>(flags));
                said.emplace_back(text);
            });
            QObject::connect(&watch, &GlobalInputWatch::otherInput, &watch, [this](GlobalInputWatch::Other kind) {
                said.emplace_back(kind == GlobalInputWatch::Other::scroll ? "scroll" : "key");
            });
        }
        // Waits for at least `count` reports. Surplus ones are caught by the callers, which
        // compare the content.
        bool has(size_t count) {
            return waitUntil([&] { return said.size() >= count; }, std::chrono::seconds(10));
        }
    };

    static PrivateDisplay* display;
};

PrivateDisplay* InputWatchX11Test::display = nullptr;

TEST_F(InputWatchX11Test, ModifiersKeysClicksAndScrolls) {
    X11GlobalInputWatch watch(display->name());
    EXPECT_TRUE(watch.isGranted());
    EXPECT_TRUE(watch.ownTaps().empty());
    ASSERT_TRUE(watch.start());
    ASSERT_EQ(watch.ownTaps().size(), 1u);
    EXPECT_EQ(watch.ownTaps().front().eventsOfInterest, GlobalInputWatch::eventMask);
    Heard heard;
    heard.attach(watch);

    struct Step {
        std::vector<std::string> xdotool;
        std::vector<std::string> heard;
    };
    // The order matters, because a report carries all the modifiers held at that moment. With
    // Control down (0x40000), pressing Shift adds 0x20000 and gives 0x60000; releasing Shift goes
    // back to 0x40000. A click is expected as "key", since Heard has that one word for whatever is
    // not a scroll.
    const std::vector<Step> steps{
        {{"keydown", "Control_L"}, {"mods 0x40000"}},
        {{"key", "a"}, {"key"}},
        {{"keydown", "Shift_L"}, {"mods 0x60000"}},
        {{"keyup", "Shift_L"}, {"mods 0x40000"}},
        {{"keyup", "Control_L"}, {"mods 0x0"}},
        {{"keydown", "Alt_L"}, {"mods 0x80000"}},
        {{"keyup", "Alt_L"}, {"mods 0x0"}},
        {{"keydown", "Super_L"}, {"mods 0x100000"}},
        {{"keyup", "Super_L"}, {"mods 0x0"}},
        {{"click", "1"}, {"key"}},
        {{"click", "3"}, {"key"}},
        {{"click", "4"}, {"scroll"}},
        {{"click", "7"}, {"scroll"}},
    };
    for (const auto& step : steps) {
        // Marks where this step's reports begin. In the second step `before` is 1, so the wait is
        // for two reports and the comparison covers the second one on.
        const size_t before = heard.said.size();
        ASSERT_TRUE(xdotool(step.xdotool));
        ASSERT_TRUE(heard.has(before + step.heard.size())) << step.xdotool.front() << " " << step.xdotool.back();
        EXPECT_EQ(std::vector<std::string>(heard.said.begin() + long(before), heard.said.end()), step.heard)
            << step.xdotool.front() << " " << step.xdotool.back();
    }
    watch.stop();
    EXPECT_TRUE(watch.ownTaps().empty());
}

// The program's own synthetic keys are counted and left out; xdotool's, from the same XTest
// keyboard, are still the person's.
TEST_F(InputWatchX11Test, OwnSyntheticKeysAreNotHeard) {
    X11GlobalInputWatch watch(display->name());
    ASSERT_TRUE(watch.start());
    Heard heard;
    heard.attach(watch);

    Display* x = XOpenDisplay(display->name().c_str());
    ASSERT_NE(x, nullptr);
    // Keycodes depend on the server's keymap, so they are looked up from the keysyms.
    const KeyCode control = XKeysymToKeycode(x, XK_Control_L);
    const KeyCode b = XKeysymToKeycode(x, XK_b);
    // Four matches the events below: Control down, b down, b up, Control up. They are announced
    // before they are sent, so the count is already there when the watch meets the first of them.
    synthetickeys::noteSent(4);
    XTestFakeKeyEvent(x, control, True, CurrentTime);
    XTestFakeKeyEvent(x, b, True, CurrentTime);
    XTestFakeKeyEvent(x, b, False, CurrentTime);
    XTestFakeKeyEvent(x, control, False, CurrentTime);
    // Returns once the server has processed the four events, which puts them ahead of the key that
    // xdotool sends next.
    XSync(x, False);
    XCloseDisplay(x);

    // The key that follows is heard, and is the only thing heard.
    ASSERT_TRUE(xdotool({"key", "c"}));
    ASSERT_TRUE(heard.has(1));
    // A leaked Control event would show here as a "mods" entry, and a leaked b as a second "key".
    EXPECT_EQ(heard.said, std::vector<std::string>{"key"});
    // The count is used up: the four events took one each and nothing is left to swallow a later
    // key of the person's.
    EXPECT_FALSE(synthetickeys::takeOne());
}

}  // namespace
