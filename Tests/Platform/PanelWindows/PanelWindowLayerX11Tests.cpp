// The panel's X11 layer on a private display: states, the input region and the keyboard.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Terminals/TestTerminal.hpp"
#include "Support/Wait.hpp"
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
// clang-format on
#include <fstream>
#include <optional>
#include <string>

using namespace corvane;
using namespace corvane::test;

namespace {

std::string run(const std::string& program, std::vector<std::string> arguments, const std::string& display) {
    auto child = ChildProcess::start(
        program, arguments,
        {.environment = {{"DISPLAY", display}}, .output = ChildOutput::capture, .errors = ChildOutput::discard});
    return child.finish(std::chrono::seconds(10)).out;
}

// The input region as the server holds it, read on a connection of the test's own.
std::vector<std::array<int, 4>> inputRectangles(const std::string& display, unsigned long window) {
    std::vector<std::array<int, 4>> result;
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return result;
    int count = 0, ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(connection, window, ShapeInput, &count, &ordering);
    for (int i = 0; i < count; ++i)
        result.push_back({rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height});
    if (rectangles) XFree(rectangles);
    XCloseDisplay(connection);
    return result;
}

class PanelWindowLayerX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = SharedDisplay::open(); }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        windows = WindowSystem::forDisplay(display->name());
        layer = PanelWindowLayer::forDisplay(display->name(), *windows);
    }

    // Starts an xterm titled `title` and makes it the active window: `terminal` holds it after.
    void startActiveTerminal(const std::string& title) {
        if (!haveProgram("xterm")) FAIL() << "xterm is not installed (scripts/bootstrap installs it)";
        xterm.emplace();
        terminal = test::startActiveTerminal(*xterm, {display->name(), title, ""}, *windows, *layer);
        ASSERT_TRUE(terminal);
    }

    static PrivateDisplay* display;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<PanelWindowLayer> layer;
    std::optional<ChildProcess> xterm;
    std::optional<WindowSystem::WindowId> terminal;
};

PrivateDisplay* PanelWindowLayerX11Test::display = nullptr;

TEST_F(PanelWindowLayerX11Test, NewWindowGetsEveryPanelStateOnEveryDesktop) {
    QWidget panel(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel.setGeometry(480, 0, 960, 300);
    panel.winId();
    layer->prepare(panel.winId());
    panel.show();
    const auto id = std::to_string(panel.winId());
    std::string states;
    ASSERT_TRUE(waitUntil([&] {
        states = run("xprop", {"-id", id, "_NET_WM_STATE"}, display->name());
        return states.find("_NET_WM_STATE_SKIP_PAGER") != std::string::npos &&
               states.find("_NET_WM_STATE_STICKY") != std::string::npos;
    })) << states;
    EXPECT_NE(states.find("_NET_WM_STATE_ABOVE"), std::string::npos);
    EXPECT_NE(states.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos);
    EXPECT_NE(run("xprop", {"-id", id, "_NET_WM_DESKTOP"}, display->name()).find("4294967295"), std::string::npos);
    EXPECT_NE(run("xprop", {"-id", id, "WM_HINTS"}, display->name()).find("False"), std::string::npos);
    EXPECT_EQ(layer->mode(), PanelWindowLayer::Mode::managed);
}

TEST_F(PanelWindowLayerX11Test, InputRegionFollowsTheOutline) {
    QWidget panel(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel.setGeometry(480, 0, 960, 300);
    layer->prepare(panel.winId());
    panel.show();
    layer->setOutline(panel.winId(), {{387, 0, 185, 24}});
    EXPECT_FALSE(layer->compositorRuns());
    std::string shape;
    ASSERT_TRUE(waitUntil([&] {
        shape = run("xwininfo", {"-shape", "-id", std::to_string(panel.winId())}, display->name());
        return shape.find("Window shape extents:  185x24+387+0") != std::string::npos;
    })) << shape;
    EXPECT_EQ(inputRectangles(display->name(), panel.winId()), (std::vector<std::array<int, 4>>{{387, 0, 185, 24}}));
}

TEST_F(PanelWindowLayerX11Test, UnderACompositorAMovingOutlineLeavesTheVisibleShapeAlone) {
    // Every change of a window's visible shape makes a compositor repaint all of the window; the
    // outline changes on every frame of a move, so only the input region may follow it.
    QWidget panel(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel.setGeometry(480, 0, 960, 300);
    layer->prepare(panel.winId());
    panel.show();
    layer->setOutline(panel.winId(), {{387, 0, 185, 24}});

    // The test's own connection hears the window's shape changes and plays the compositor.
    Display* watcher = XOpenDisplay(display->name().c_str());
    ASSERT_NE(watcher, nullptr);
    int shapeEvents = 0, shapeErrors = 0;
    ASSERT_TRUE(XShapeQueryExtension(watcher, &shapeEvents, &shapeErrors));
    const Window window = panel.winId();
    XShapeSelectInput(watcher, window, ShapeNotifyMask);
    XSync(watcher, False);
    int boundingChanges = 0, inputChanges = 0;
    bool unshaped = false;
    auto take = [&] {
        while (XPending(watcher)) {
            XEvent event;
            XNextEvent(watcher, &event);
            if (event.type != shapeEvents + ShapeNotify) continue;
            const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
            if (shape.kind == ShapeBounding) {
                ++boundingChanges;
                unshaped = !shape.shaped;
            } else if (shape.kind == ShapeInput) {
                ++inputChanges;
            }
        }
    };
    const Window owner = XCreateSimpleWindow(watcher, DefaultRootWindow(watcher), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(watcher, XInternAtom(watcher, "_NET_WM_CM_S0", False), owner, CurrentTime);
    XSync(watcher, False);
    // The layer hears of the compositor and shows the whole window once.
    ASSERT_TRUE(waitUntil([&] {
        take();
        return unshaped;
    }));
    boundingChanges = 0;
    inputChanges = 0;
    // A new input region makes a compositor repaint the window too: the frames of a move, given one
    // after the other, end in the last one's region without a change for each.
    for (int step = 1; step <= 5; ++step)
        layer->setOutline(panel.winId(), {{387 - step, 0, 185 + 2 * step, 24 + step}});
    const std::vector<std::array<int, 4>> last{{382, 0, 195, 29}};
    EXPECT_TRUE(waitUntil([&] { return inputRectangles(display->name(), panel.winId()) == last; }));
    XSync(watcher, False);
    take();
    EXPECT_GE(inputChanges, 1);
    EXPECT_LT(inputChanges, 5);
    // The same outline again changes nothing.
    inputChanges = 0;
    layer->setOutline(panel.winId(), {{382, 0, 195, 29}});
    layer->setOutline(panel.winId(), {{380, 0, 199, 30}});
    const std::vector<std::array<int, 4>> moved{{380, 0, 199, 30}};
    EXPECT_TRUE(waitUntil([&] { return inputRectangles(display->name(), panel.winId()) == moved; }));
    XSync(watcher, False);
    take();
    EXPECT_EQ(inputChanges, 1);
    EXPECT_EQ(boundingChanges, 0);
    XCloseDisplay(watcher);  // the compositor goes
}

TEST_F(PanelWindowLayerX11Test, UnderACompositorTheWindowManagersFrameTakesOnlyTheOutlinesClicks) {
    // The island's window gets its outline before it is mapped. openbox copies a client's input
    // region onto its frame only when it hears the region change, which it listens for from when
    // it manages the window; under a compositor nothing cuts the frame's visible shape, so a frame
    // without the region would take every click over the whole panel.
    Display* watcher = XOpenDisplay(display->name().c_str());
    ASSERT_NE(watcher, nullptr);
    const Window owner = XCreateSimpleWindow(watcher, DefaultRootWindow(watcher), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(watcher, XInternAtom(watcher, "_NET_WM_CM_S0", False), owner, CurrentTime);
    XSync(watcher, False);
    auto composited = PanelWindowLayer::forDisplay(display->name(), *windows);
    ASSERT_TRUE(composited->compositorRuns());
    QWidget panel(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel.setGeometry(480, 0, 960, 300);
    composited->prepare(panel.winId());
    composited->setOutline(panel.winId(), {{387, 0, 185, 24}});
    panel.show();
    auto frameOf = [&](Window window) {
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(watcher, window, &root, &parent, &children, &count)) return Window(None);
        if (children) XFree(children);
        return parent == root ? Window(None) : parent;
    };
    Window frame = None;
    std::vector<std::array<int, 4>> frameInput;
    EXPECT_TRUE(waitUntil([&] {
        frame = frameOf(panel.winId());
        frameInput = frame ? inputRectangles(display->name(), frame) : decltype(frameInput){};
        return frameInput == std::vector<std::array<int, 4>>{{387, 0, 185, 24}};
    })) << "frame "
        << frame << " takes " << frameInput.size() << " rectangles, the first "
        << (frameInput.empty() ? std::string("none")
                               : std::to_string(frameInput[0][2]) + "x" + std::to_string(frameInput[0][3]));
    XCloseDisplay(watcher);  // the compositor goes
}

TEST_F(PanelWindowLayerX11Test, KeyboardIsTakenAndHandedBack) {
    ASSERT_NO_FATAL_FAILURE(startActiveTerminal("under"));

    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.setGeometry(480, 0, 960, 300);
    layer->prepare(panel.winId());
    panel.show();
    ASSERT_TRUE(waitUntil([&] { return panel.windowHandle()->isExposed(); }));
    layer->takeKeyboard(panel.winId());
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == panel.winId(); }));
    layer->handBackKeyboard();
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == terminal; }));
}

// A panel that got the keyboard from a click remembers no window: handing it back gives it to the
// desktop's own top window, never to a floating window of ours (above, and listed in task bars)
// that was shown without it.
TEST_F(PanelWindowLayerX11Test, AKeyboardTakenByAClickGoesBackToTheTopWindowNotAFloatingOne) {
    ASSERT_NO_FATAL_FAILURE(startActiveTerminal("beneath"));

    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.setGeometry(480, 0, 960, 300);
    layer->prepare(panel.winId());
    panel.show();
    ASSERT_TRUE(waitUntil([&] { return panel.windowHandle()->isExposed(); }));
    // As a click in it does: the window manager activates it, the layer is not asked.
    windows->activate(panel.winId());
    ASSERT_TRUE(waitUntil([&] { return layer->activeWindow() == panel.winId(); }));

    // Shown now, without the keyboard: the window manager puts it next in its focus order.
    QWidget floating(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    floating.setAttribute(Qt::WA_ShowWithoutActivating);
    floating.setGeometry(1500, 40, 300, 400);
    layer->prepareFloating(floating.winId());
    floating.show();
    ASSERT_TRUE(waitUntil([&] { return floating.windowHandle()->isExposed(); }));
    std::string states;
    EXPECT_TRUE(waitUntil([&] {
        states = run("xprop", {"-id", std::to_string(floating.winId()), "_NET_WM_STATE"}, display->name());
        return states.find("_NET_WM_STATE_ABOVE") != std::string::npos;
    })) << states;
    EXPECT_EQ(states.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << states;
    ASSERT_EQ(layer->activeWindow(), panel.winId());

    layer->handBackKeyboard();
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == terminal; }))
        << "active: " << layer->activeWindow().value_or(0) << " floating: " << floating.winId();
}

// tint2 with panel_layer = top raises its dock into the layer of windows kept above, and every
// show of it would put it over the island: the island is raised again whenever a dock stands above.
TEST_F(PanelWindowLayerX11Test, AKeptWindowStaysAboveADockThatRaisesItself) {
    if (!haveProgram("tint2")) FAIL() << "tint2 is not installed (scripts/bootstrap installs it)";
    QWidget panel(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel.setGeometry(480, 0, 960, 300);
    layer->prepare(panel.winId());
    panel.show();
    ASSERT_TRUE(waitUntil([&] { return panel.windowHandle()->isExposed(); }));
    layer->keepAbove(panel.winId(), true);

    QTemporaryDir folder;
    const std::string config = folder.filePath(QStringLiteral("tint2rc")).toStdString();
    std::ofstream(config) << "panel_position = bottom center horizontal\npanel_size = 100% 30\n"
                             "panel_items = T\npanel_layer = top\n";
    const auto stacking = [&] { return run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}, display->name()); };
    // Bottom to top: the island's id after every dock's means the island is above them all.
    const auto islandOnTopOf = [&](const std::string& list, const std::vector<unsigned long>& others) {
        char own[32];
        std::snprintf(own, sizeof own, "0x%lx", static_cast<unsigned long>(panel.winId()));
        const auto at = list.find(own);
        if (at == std::string::npos) return false;
        for (unsigned long other : others) {
            char id[32];
            std::snprintf(id, sizeof id, "0x%lx", other);
            const auto found = list.find(id);
            if (found == std::string::npos || found > at) return false;
        }
        return true;
    };
    pid_t dockProcess = -1;
    const auto docks = [&] {
        std::vector<unsigned long> found;
        for (const auto& window : windows->clientWindows())
            if (window.className == "Tint2" && window.pid == dockProcess) found.push_back(window.id);
        return found;
    };
    for (int round = 0; round < 3; ++round) {
        auto dock = ChildProcess::start("tint2", {"-c", config},
                                        {.environment = {{"DISPLAY", display->name()}},
                                         .output = ChildOutput::discard,
                                         .errors = ChildOutput::discard});
        dockProcess = dock.pid();
        ASSERT_TRUE(waitUntil([&] { return !docks().empty(); }, std::chrono::seconds(30))) << "tint2 did not map";
        std::string list;
        EXPECT_TRUE(waitUntil([&] {
            list = stacking();
            return islandOnTopOf(list, docks());
        })) << "round "
            << round << ": " << list;
        dock.stop();
        ASSERT_TRUE(waitUntil([&] { return docks().empty(); }));
    }
}

}  // namespace
