// The live transcript panel on a private desktop (openbox, tint2 as the top panel) with the real
// window layer: its window states, its place below the panel's strut, the keyboard left with the
// terminal that had it, taken when it is opened from the keyboard, and Alt+Tab coming back to it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptWindowController.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Terminals/TestTerminal.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// One private display serves the whole suite, while the window system, the window layer and the
// notes are made anew for each test. What a test leaves on the desktop is still there for the next
// one, so both stop their terminal at the end.
class LiveTranscriptX11Test : public ::testing::Test {
protected:
    // A display that does not open is not reported here; SetUp reads the reason and fails the test
    // with it.
    static void SetUpTestSuite() { display = SharedDisplay::open(DisplayEnvironment::islandDesktop()); }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        // FAIL returns from SetUp at once, so the lines below may dereference display. googletest
        // then leaves out the test body, which counts on both the windows and the layer being
        // made.
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        if (!haveProgram("xterm")) FAIL() << "xterm is not installed (scripts/bootstrap installs it)";
        windows = WindowSystem::forDisplay(display->name());
        layer = PanelWindowLayer::forDisplay(display->name(), *windows);
    }

    // A terminal standing in for the call's window, active.
    WindowSystem::WindowId startTerminal(ChildProcess& xterm) {
        // Zero is no window's id in X11, so it can stand for a terminal that did not come up. The
        // caller has to check for it before using the id.
        return test::startActiveTerminal(xterm, {display->name(), "call-app", "80x20+200+300"}, *windows, *layer)
            .value_or(0);
    }

    std::unique_ptr<LiveTranscriptWindowController> make() {
        LiveTranscriptWindowController::Services services;
        // Neither a fade nor a clock is handed over here, so the tests can't finish a fade by hand
        // and wait for the panel's opacity to reach 1 instead.
        services.islandScreen = LiveTranscriptWindowController::islandScreenOf(nullptr);
        services.prepare = LiveTranscriptWindowController::preparedBy(layer.get());
        services.reduceMotion = [] { return false; };
        return std::make_unique<LiveTranscriptWindowController>(live, LiveTranscriptActions{}, std::move(services));
    }

    static inline PrivateDisplay* display = nullptr;
    std::unique_ptr<WindowSystem> windows;
    // Made from *windows, so it is declared after it: members are destroyed in reverse order and
    // the layer goes before the window system it was given.
    std::unique_ptr<PanelWindowLayer> layer;
    CallNotesLive live;
};

TEST_F(LiveTranscriptX11Test, ThePanelStandsAboveAtTheRightEdgeAndLeavesTheKeyboardWithTheTerminal) {
    ChildProcess xterm;
    const auto terminal =
        test::startActiveTerminal(xterm, {display->name(), "call-app", "80x20+200+300"}, *windows, *layer);
    ASSERT_TRUE(terminal);
    // With a top of 0 the place below the strut and the top of the screen would be the same, and
    // the check of y further down would prove nothing.
    const auto top = display->workAreaTop();
    ASSERT_TRUE(top && *top > 0) << "tint2 reserves the top of the screen";

    MeetingRecord record;
    record.appId = "xterm";
    record.appName = "XTerm";
    // The call began 95 seconds ago and its last segment ends at second 12, so both segments lie
    // in the past.
    record.startedAt = Date::now().addingSeconds(-95);
    record.segments = {MeetingSegment(MeetingSpeaker::them, 2, 6, "Shall we go over the launch plan?"),
                       MeetingSegment(MeetingSpeaker::me, 9, 12, "Yes, I have last week's numbers.")};
    live.follow(record, std::filesystem::path("/tmp/Meetings/desktop"));
    auto controller = make();
    controller->show();
    // On X11 Qt's winId is the server's own window id, which lets the display tools look at the
    // very window the controller holds.
    const auto id = static_cast<unsigned long>(controller->panel()->winId());
    const int expectedHeight = 1080 - int(*top);
    // The panel slides in from 28 points further right, so its right edge starts at 1948 and comes
    // to rest at 1920, with x at 1560. The slide leaves y and height alone, so one reading after
    // the wait is enough for them.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto shown = display->describe(id);
            return shown && shown->viewable && shown->x + shown->width == 1920 && shown->width == 360;
        },
        10s))
        << display->windowTree();
    const auto shown = display->describe(id);
    EXPECT_EQ(shown->y, int(*top));
    EXPECT_EQ(shown->height, expectedHeight);
    // The window manager writes this property in its own time, hence the wait. The two checks for
    // absent states come after it because on a property still empty they would pass without
    // showing anything.
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string states = display->xprop(id, "_NET_WM_STATE");
            return states.find("_NET_WM_STATE_ABOVE") != std::string::npos;
        },
        10s))
        << display->xprop(id, "_NET_WM_STATE");
    // Listed like any window, so the task switcher reaches it.
    const std::string states = display->xprop(id, "_NET_WM_STATE");
    EXPECT_EQ(states.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << states;
    EXPECT_EQ(states.find("_NET_WM_STATE_SKIP_PAGER"), std::string::npos) << states;
    EXPECT_NE(display->xprop(id, "WM_NAME").find("Live transcript"), std::string::npos);
    // 4294967295 is 0xFFFFFFFF, the desktop number that the window manager hints reserve for a
    // window shown on every desktop.
    EXPECT_NE(display->xprop(id, "_NET_WM_DESKTOP").find("4294967295"), std::string::npos)
        << display->xprop(id, "_NET_WM_DESKTOP");
    EXPECT_TRUE(waitUntil([&] { return controller->panel()->windowOpacity() == 1; }, 10s));
    QCoreApplication::processEvents();
    std::filesystem::create_directories(CORVANE_LIVE_PICTURES);
    EXPECT_TRUE(display->screenshot(std::filesystem::path(CORVANE_LIVE_PICTURES) / "live-desktop.png"));
    // Shown without taking the keyboard from the window that had it.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The loop above lets late focus events arrive first. Compared right after show, the terminal
    // could still be active merely because the change had not come through yet.
    EXPECT_EQ(layer->activeWindow(), terminal);

    // Widened by the person once the fade is over, closed and shown again: the same window, the
    // new width, right-aligned.
    ASSERT_TRUE(waitUntil([&] { return controller->panel()->windowOpacity() == 1; }, 10s));
    // The new size goes through the X server, as a drag of the edge would. The wait for Qt's own
    // width to be 480 must come before close, or the controller could still see 360.
    display->requestSize(id, 480, expectedHeight);
    ASSERT_TRUE(waitUntil([&] { return controller->panel()->width() == 480; }, 10s));
    controller->close();
    // close only starts the fade-out. Showing the panel before it is hidden would turn that fade
    // around and not test a fresh opening.
    ASSERT_TRUE(waitUntil([&] { return !controller->panel()->isVisible(); }, 10s));
    controller->show();
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto again = display->describe(id);
            return again && again->viewable && again->width == 480 && again->x + again->width == 1920 &&
                   again->y == int(*top) && again->height == expectedHeight;
        },
        10s))
        << display->windowTree();
    EXPECT_EQ(static_cast<unsigned long>(controller->panel()->winId()), id);
    EXPECT_TRUE(waitUntil([&] { return controller->panel()->windowOpacity() == 1; }, 10s))
        << controller->panel()->windowOpacity();
    EXPECT_EQ(layer->activeWindow(), terminal);
    xterm.stop();
}

TEST_F(LiveTranscriptX11Test, OpenedFromTheKeyboardThePanelTakesItAndAltTabFindsItAgain) {
    ChildProcess xterm;
    const WindowSystem::WindowId terminal = startTerminal(xterm);
    ASSERT_NE(terminal, 0u);
    live.follow(MeetingRecord{}, std::filesystem::path("/tmp/Meetings/keys"));
    auto controller = make();
    controller->show(true);
    const auto id = static_cast<WindowSystem::WindowId>(controller->panel()->winId());
    ASSERT_TRUE(waitUntil([&] { return layer->activeWindow() == id; }, 10s))
        << "active: " << layer->activeWindow().value_or(0) << " panel: " << id;
    // The server names the active window first and Qt hears of it through an event, so the window
    // and then its first button are waited for one after the other.
    ASSERT_TRUE(waitUntil([&] { return controller->panel()->isActiveWindow(); }, 10s));
    QWidget* first = controller->panel()->firstStop();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }, 10s));
    // The active window is a property kept by the window manager, the input focus belongs to the X
    // server. xdotool prints the focused id in decimal, as std::to_string does.
    EXPECT_NE(display->run("xdotool", {"getwindowfocus"}).find(std::to_string(id)), std::string::npos)
        << display->run("xdotool", {"getwindowfocus"});
    EXPECT_TRUE(waitUntil([&] { return controller->panel()->windowOpacity() == 1; }, 10s));
    QCoreApplication::processEvents();
    std::filesystem::create_directories(CORVANE_LIVE_PICTURES);
    EXPECT_TRUE(display->screenshot(std::filesystem::path(CORVANE_LIVE_PICTURES) / "live-keyboard.png"));

    // The keyboard goes back to the call; Alt+Tab brings it to the panel again.
    windows->activate(terminal);
    // Without this wait Alt+Tab could be pressed while the panel is still active, and would then
    // lead away from it.
    ASSERT_TRUE(waitUntil([&] { return layer->activeWindow() == terminal; }, 10s));
    // The switcher goes back to the window used before, which is the panel, so a single press and
    // release is enough.
    display->run("xdotool", {"key", "alt+Tab"});
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == id; }, 10s))
        << "active: " << layer->activeWindow().value_or(0) << " panel: " << id;
    xterm.stop();
}

}  // namespace
