// Window layouts against real windows: xlogo and xterm under openbox (its stock key bindings) with
// tint2 as a 24 px top panel, on a private display. The hot keys are pressed with xdotool; the
// frames are read back with xwininfo. Then the real Corvane's strip while xlogo is dragged up.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <regex>

#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutsMenu.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/TraceLines.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace std::chrono_literals;
using Frame = WindowSystem::Frame;
using test::TraceEvent;
using L = WindowLayout;

namespace {

test::PrivateDisplay* gDisplay = nullptr;
std::string gWhy;

class Environment final : public ::testing::Environment {
public:
    void SetUp() override {
        gDisplay = new test::PrivateDisplay;
        if (!gDisplay->start({.topPanel = true, .rootColour = "#3a6ea5"})) {
            gWhy = gDisplay->why();
            delete gDisplay;
            gDisplay = nullptr;
            return;
        }
        test::ensureApplication(gDisplay->name());
    }
    void TearDown() override {
        test::endApplication();
        delete gDisplay;
        gDisplay = nullptr;
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

std::string show(const Frame& f) {
    return std::to_string(f.x) + "," + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
           std::to_string(f.height);
}

class WindowLayoutsX11Test : public test::IsolatedTest {
protected:
    void SetUp() override {
        if (!gDisplay) FAIL() << "the private X display did not start: " << gWhy;
        environment = gDisplay->programEnvironment(home.root());
        // Setup would hold the keyboard in the island, and the layouts act on the window in front.
        test::finishSetup(home.root());
    }
    void TearDown() override {
        for (auto& child : children) child.signal(SIGTERM);
    }

    // A program on the display, and its window of that class once it is shown (xlogo does not
    // name its process on its window).
    unsigned long launch(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& windowClass) {
        children.push_back(test::ChildProcess::start(program, arguments,
                                                     {.environment = environment,
                                                      .emptyEnvironment = true,
                                                      .output = test::ChildOutput::discard,
                                                      .errors = test::ChildOutput::discard}));
        unsigned long id = 0;
        test::waitUntil(
            [&] {
                const std::string found =
                    gDisplay->run("xdotool", {"search", "--onlyvisible", "--classname", windowClass});
                id = std::strtoul(found.c_str(), nullptr, 10);
                return id != 0;
            },
            10s);
        return id;
    }

    bool xdotool(const std::vector<std::string>& arguments) {
        auto run = test::ChildProcess::run("xdotool", arguments,
                                           {.environment = {{"DISPLAY", gDisplay->name()}},
                                            .output = test::ChildOutput::discard,
                                            .errors = test::ChildOutput::discard});
        return run.exitStatus == 0;
    }

    bool activate(unsigned long id) {
        xdotool({"windowactivate", "--sync", std::to_string(id)});
        return test::waitUntil(
            [&] {
                const std::string active = gDisplay->run("xdotool", {"getactivewindow"});
                return std::strtoul(active.c_str(), nullptr, 10) == id;
            },
            5s);
    }

    // The window's outer frame: its area as xwininfo reads it, grown by the decoration the window
    // manager announces in _NET_FRAME_EXTENTS (left, right, top, bottom).
    static std::optional<Frame> frameOf(unsigned long id) {
        const std::string info = gDisplay->run("xwininfo", {"-id", std::to_string(id)});
        auto number = [&](const char* label) -> std::optional<int> {
            std::smatch m;
            if (!std::regex_search(info, m, std::regex(std::string(label) + R"(:\s+(-?\d+))"))) return std::nullopt;
            return std::stoi(m[1].str());
        };
        auto x = number("Absolute upper-left X"), y = number("Absolute upper-left Y");
        auto w = number("Width"), h = number("Height");
        if (!x || !y || !w || !h) return std::nullopt;
        const std::string extents = gDisplay->xprop(id, "_NET_FRAME_EXTENTS");
        std::smatch m;
        int left = 0, right = 0, top = 0, bottom = 0;
        if (std::regex_search(extents, m, std::regex(R"(= (\d+), (\d+), (\d+), (\d+))"))) {
            left = std::stoi(m[1].str());
            right = std::stoi(m[2].str());
            top = std::stoi(m[3].str());
            bottom = std::stoi(m[4].str());
        }
        return Frame{*x - left, *y - top, *w + left + right, *h + top + bottom};
    }

    bool frameBecomes(unsigned long id, const Frame& expected) {
        return test::waitUntil([&] { return frameOf(id) == expected; }, 5s);
    }

    test::EnvironmentChanges environment;
    std::vector<test::ChildProcess> children;
};

// The model and the mover in this test program, with its own key grabs on the display.
class InProcessTest : public WindowLayoutsX11Test {
protected:
    void SetUp() override {
        WindowLayoutsX11Test::SetUp();
        if (HasFatalFailure()) return;
        grabber = HotkeyGrabber::forDisplay(gDisplay->name());
        hotkeys = std::make_unique<HotkeyCenter>(grabber.get());
        windows = WindowSystem::forDisplay(gDisplay->name());
        mover = WindowMover::desktop(*windows);
        model = std::make_unique<WindowLayoutModel>(store, *mover, hotkeys.get());
        model->applyShortcuts();
    }
    void TearDown() override {
        model.reset();
        hotkeys.reset();
        grabber.reset();
        WindowLayoutsX11Test::TearDown();
    }

    DefaultsStore store{home.root() / "defaults.json"};
    std::unique_ptr<HotkeyGrabber> grabber;
    std::unique_ptr<HotkeyCenter> hotkeys;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<WindowMover> mover;
    std::unique_ptr<WindowLayoutModel> model;
};

}  // namespace

TEST_F(InProcessTest, OpenboxLeavesEveryDefaultFree) {
    // Openbox's stock bindings take Ctrl+Alt with the arrows; the defaults add Super and are all held.
    EXPECT_TRUE(model->shortcutErrors().empty());
    for (const WindowLayoutAction& action : WindowLayoutAction::allCases()) {
        SCOPED_TRACE(action.defaultsKey());
        EXPECT_TRUE(model->registration(action)->isRegistered());
    }
}

TEST_F(InProcessTest, HotKeysPlaceXlogoAndTheMenuPutsItBack) {
    const unsigned long xlogo = launch("/usr/bin/xlogo", {"-geometry", "300x200+200+150"}, "xlogo");
    ASSERT_NE(xlogo, 0u);
    ASSERT_TRUE(activate(xlogo));
    ASSERT_TRUE(test::waitUntil([&] { return mover->frontWindow().has_value(); }, 5s));
    const auto before = frameOf(xlogo);
    ASSERT_TRUE(before);
    // The work area under the 24 px panel is 0,24 1280x776.
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+Left"}));
    EXPECT_TRUE(frameBecomes(xlogo, {0, 24, 640, 776})) << show(*frameOf(xlogo));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+u"}));
    EXPECT_TRUE(frameBecomes(xlogo, {0, 24, 640, 388})) << show(*frameOf(xlogo));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+t"}));
    EXPECT_TRUE(frameBecomes(xlogo, {427, 24, 853, 776})) << show(*frameOf(xlogo));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+c"}));
    EXPECT_TRUE(frameBecomes(xlogo, {214, 24, 853, 776})) << show(*frameOf(xlogo));

    WindowLayoutsMenu layouts(*model, {});
    QMenu* menu = layouts.makeMenu();
    layouts.rebuild(menu);
    QAction* putBack = menu->actions().at(20);
    ASSERT_TRUE(putBack->text().startsWith(QStringLiteral("Put it back")));
    putBack->trigger();
    EXPECT_TRUE(frameBecomes(xlogo, *before)) << show(*frameOf(xlogo));
    EXPECT_TRUE(model->remembered().empty());
    // Again: nothing moves.
    putBack->trigger();
    EXPECT_EQ(frameOf(xlogo), before);

    // "Whole screen" from the menu fills the work area.
    layouts.rebuild(menu);
    menu->actions().at(17)->trigger();
    EXPECT_TRUE(frameBecomes(xlogo, {0, 24, 1280, 776})) << show(*frameOf(xlogo));

    // Switched off, the keys are given back: ctrl+alt+super+u reaches xlogo and nothing moves.
    // A combination of the test's own, grabbed on the same connection and pressed right after,
    // comes in behind it: once that fired, a grab still held would have placed the window.
    model->setEnabled(false);
    GlobalHotkey marker(hotkeys.get());
    int markers = 0;
    ASSERT_TRUE(marker.registerHotkey({11, 0x300}, [&] { ++markers; }));  // Shift+Super+B
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+u", "shift+super+b"}));
    ASSERT_TRUE(test::waitUntil([&] { return markers == 1; }, 5s));
    EXPECT_EQ(frameOf(xlogo), (Frame{0, 24, 1280, 776}));
}

TEST_F(InProcessTest, FullScreenXtermStaysAndAThirdIsCentredOnCells) {
    const unsigned long xterm = launch("/usr/bin/xterm", {"-geometry", "80x24+300+200"}, "xterm");
    ASSERT_NE(xterm, 0u);
    ASSERT_TRUE(activate(xterm));
    ASSERT_TRUE(test::waitUntil([&] { return mover->frontWindow().has_value(); }, 5s));
    gDisplay->run("wmctrl", {"-i", "-r", std::to_string(xterm), "-b", "add,fullscreen"});
    ASSERT_TRUE(test::waitUntil([&] { return windows->isFullScreen(xterm); }, 5s));
    ASSERT_TRUE(test::waitUntil([&] { return frameOf(xterm) == Frame{0, 0, 1280, 800}; }, 5s));
    model->perform(WindowLayoutAction::layout(L::leftThird));
    EXPECT_EQ(frameOf(xterm), (Frame{0, 0, 1280, 800}));
    EXPECT_TRUE(model->remembered().empty());

    gDisplay->run("wmctrl", {"-i", "-r", std::to_string(xterm), "-b", "remove,fullscreen"});
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return !windows->isFullScreen(xterm) && frameOf(xterm) != Frame{0, 0, 1280, 800};
        },
        5s));
    const auto before = frameOf(xterm);
    model->perform(WindowLayoutAction::layout(L::leftThird));
    const auto placed = frameOf(xterm);
    ASSERT_TRUE(placed);
    // The left third is 0,24 427x776; xterm keeps whole character cells, so it is centred on it.
    const double cellWidth = 12, cellHeight = 20;  // more than any xterm font cell here
    EXPECT_NEAR(placed->x + placed->width / 2.0, 427 / 2.0, cellWidth) << show(*placed);
    EXPECT_NEAR(placed->y + placed->height / 2.0, 24 + 776 / 2.0, cellHeight) << show(*placed);
    EXPECT_NEAR(placed->width, 427, cellWidth);
    ASSERT_EQ(model->remembered().size(), 1u);
    // What is remembered is the real frame, in screen space (y upward from the screen's bottom).
    const LayoutRect real = model->remembered().back().placed;
    EXPECT_EQ(real, *mover->frame(*mover->frontWindow()));
    EXPECT_EQ(real, (LayoutRect{double(placed->x), double(800 - placed->y - placed->height), double(placed->width),
                                double(placed->height)}));
    model->perform(WindowLayoutAction::restore());
    EXPECT_TRUE(frameBecomes(xterm, *before)) << show(*frameOf(xterm));
}

TEST_F(InProcessTest, AMaximisedWindowIsMadeNormalAndPlaced) {
    const unsigned long xlogo = launch("/usr/bin/xlogo", {"-geometry", "300x200+200+150"}, "xlogo");
    ASSERT_NE(xlogo, 0u);
    ASSERT_TRUE(activate(xlogo));
    gDisplay->run("wmctrl", {"-i", "-r", std::to_string(xlogo), "-b", "add,maximized_vert,maximized_horz"});
    ASSERT_TRUE(test::waitUntil(
        [&] { return gDisplay->xprop(xlogo, "_NET_WM_STATE").find("MAXIMIZED_HORZ") != std::string::npos; }, 5s));
    ASSERT_TRUE(test::waitUntil([&] { return mover->frontWindow().has_value(); }, 5s));
    model->perform(WindowLayoutAction::layout(L::bottomRightQuarter));
    EXPECT_TRUE(frameBecomes(xlogo, {640, 412, 640, 388})) << show(*frameOf(xlogo));
    EXPECT_EQ(gDisplay->xprop(xlogo, "_NET_WM_STATE").find("MAXIMIZED"), std::string::npos);
}

TEST_F(InProcessTest, StackingListsTheWindowsFrontToBackAndRaises) {
    const unsigned long xlogo = launch("/usr/bin/xlogo", {"-geometry", "200x150+100+100"}, "xlogo");
    const unsigned long xterm = launch("/usr/bin/xterm", {"-geometry", "40x10+150+150"}, "xterm");
    ASSERT_NE(xlogo, 0u);
    ASSERT_NE(xterm, 0u);
    ASSERT_TRUE(activate(xterm));
    auto order = [&] {
        std::vector<unsigned long> ids;
        for (const auto& entry : windows->stacking()) ids.push_back(entry.id);
        return ids;
    };
    auto position = [&](unsigned long id) {
        const auto ids = order();
        return std::find(ids.begin(), ids.end(), id) - ids.begin();
    };
    ASSERT_TRUE(test::waitUntil([&] { return position(xterm) < position(xlogo); }, 5s));
    const auto entries = windows->stacking();
    const auto term = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == xterm; });
    ASSERT_NE(term, entries.end());
    EXPECT_TRUE(term->pid.has_value());  // xterm names its process
    EXPECT_EQ(term->type, "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_EQ(term->frame, *frameOf(xterm));
    EXPECT_TRUE(windows->raise(xlogo));
    EXPECT_TRUE(test::waitUntil([&] { return position(xlogo) < position(xterm); }, 5s));
    EXPECT_TRUE(windows->isTrusted());  // Xvfb has XTest
}

namespace {

// The real Corvane on the display, with xlogo to place.
class ProgramTest : public WindowLayoutsX11Test {
protected:
    void SetUp() override {
        WindowLayoutsX11Test::SetUp();
        if (HasFatalFailure()) return;
        // Started before Corvane: the top panel starts itself anew for a compositor, and the work
        // area it gives up meanwhile makes Corvane place its windows again.
        if (underCompositor()) {
            ASSERT_TRUE(gDisplay->startCompositor()) << gDisplay->why();
        }
        // The island's trace tells what a drag to the strip came to.
        environment["CORVANE_DEBUG"] = "";
        app = test::ChildProcess::start(test::buildBin() / "Corvane", {},
                                        {.environment = environment,
                                         .emptyEnvironment = true,
                                         .output = test::ChildOutput::discard,
                                         .errors = test::ChildOutput::discard});
        xlogo = launch("/usr/bin/xlogo", {"-geometry", "300x200+400+300"}, "xlogo");
        ASSERT_NE(xlogo, 0u);
        ASSERT_TRUE(activate(xlogo));
        // Corvane is up once its hot key places xlogo in the top left quarter.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                xdotool({"key", "ctrl+alt+super+u"});
                return test::waitUntil([&] { return frameOf(xlogo) == Frame{0, 24, 640, 388}; }, 200ms);
            },
            20s))
            << show(*frameOf(xlogo));
    }
    void TearDown() override {
        xdotool({"mouseup", "1"});
        app.signal(SIGTERM);
        app.wait(10s);
        if (underCompositor()) gDisplay->stopCompositor();
        WindowLayoutsX11Test::TearDown();
    }
    virtual bool underCompositor() const { return false; }

    const test::TraceFile trace{home.root() / ".local/share/Corvane/hover.log"};

    std::optional<Frame> windowNamed(const std::string& name) {
        const std::string info = gDisplay->run("xwininfo", {"-name", name});
        if (info.find("IsViewable") == std::string::npos) return std::nullopt;
        auto number = [&](const char* label) {
            std::smatch m;
            std::regex_search(info, m, std::regex(std::string(label) + R"(:\s+(-?\d+))"));
            return m.empty() ? 0 : std::stoi(m[1].str());
        };
        return Frame{number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                     number("Height")};
    }

    void pointerTo(int x, int y) { xdotool({"mousemove", std::to_string(x), std::to_string(y)}); }

    // A pixel of the screen as a screenshot shows it.
    QColor screenPixel(int x, int y) {
        const auto png = home.root() / "screen.png";
        if (!gDisplay->screenshot(png)) return {};
        return QImage(QString::fromStdString(png.string())).pixelColor(x, y);
    }

    // Carries xlogo by its title bar up to the island and over the strip's first tile, until the
    // outline covers the left half of the work area.
    void dragOverTheFirstTile() {
        pointerTo(320, 34);
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        drag(320, 34, 640, 20);
        ASSERT_TRUE(test::waitUntil([&] { return windowNamed("Corvane layout strip").has_value(); }, 5s))
            << gDisplay->windowTree();
        drag(640, 20, 283, 40, 4);
        ASSERT_TRUE(test::waitUntil(
            [&] {
                return windowNamed("Corvane layout preview") == Frame{0, 24, 640, 776};
            },
            5s))
            << gDisplay->windowTree();
    }

    // Carries the pointer from where it is to (x, y) in steps, as a hand does; at each step the
    // dragged window has followed before the next.
    void drag(int fromX, int fromY, int toX, int toY, int steps = 10) {
        for (int i = 1; i <= steps; ++i) {
            const auto before = frameOf(xlogo);
            pointerTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
            test::waitUntil([&] { return frameOf(xlogo) != before; }, 300ms);
        }
    }

    test::ChildProcess app;
    unsigned long xlogo = 0;
};

class CompositedProgramTest : public ProgramTest {
protected:
    bool underCompositor() const override { return true; }
};

}  // namespace

TEST_F(ProgramTest, DraggingAWindowToTheIslandOpensTheStripAndADropPlacesIt) {
    EXPECT_FALSE(windowNamed("Corvane layout strip"));
    // Press on xlogo's title bar and carry it up to the island's band at the top centre.
    pointerTo(320, 34);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    drag(320, 34, 640, 20);
    ASSERT_TRUE(test::waitUntil([&] { return windowNamed("Corvane layout strip").has_value(); }, 5s))
        << gDisplay->windowTree();
    // Centred under the 24 px panel, 6 below it: 774 × 50; above other windows on every desktop.
    EXPECT_EQ(windowNamed("Corvane layout strip"), (Frame{253, 30, 774, 50}));
    const std::string info = gDisplay->run("xwininfo", {"-name", "Corvane layout strip"});
    std::smatch id;
    ASSERT_TRUE(std::regex_search(info, id, std::regex(R"(Window id: (0x[0-9a-f]+))")));
    const std::string states = gDisplay->xprop(std::stoul(id[1].str(), nullptr, 16), "_NET_WM_STATE");
    EXPECT_NE(states.find("_NET_WM_STATE_STICKY"), std::string::npos) << states;
    EXPECT_NE(states.find("_NET_WM_STATE_ABOVE"), std::string::npos) << states;
    EXPECT_NE(states.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << states;
    const std::string tree = gDisplay->windowTree();
    EXPECT_NE(tree.find("\"Corvane layout strip\""), std::string::npos);
    // Over the first tile the outline covers the left half of the work area.
    drag(640, 20, 283, 40, 4);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return windowNamed("Corvane layout preview") == Frame{0, 24, 640, 776};
        },
        5s))
        << gDisplay->windowTree();
    const char* pictures = std::getenv("CORVANE_PICTURES");
    gDisplay->screenshot(std::filesystem::path(pictures && *pictures ? pictures : ::testing::TempDir()) /
                         "window-layout-strip-and-outline.png");
    // Without a compositor the outline's translucent white is drawn as it looks over black.
    EXPECT_TRUE(test::waitUntil([&] { return screenPixel(100, 600) == QColor(36, 36, 36); }, 3s))
        << screenPixel(100, 600).name().toStdString();
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(test::waitUntil([&] { return frameOf(xlogo) == Frame{0, 24, 640, 776}; }, 5s)) << show(*frameOf(xlogo));
    EXPECT_TRUE(test::waitUntil([&] { return !windowNamed("Corvane layout strip"); }, 5s));
    EXPECT_FALSE(windowNamed("Corvane layout preview"));
}

TEST_F(ProgramTest, ReleasedBelowTheStripTheWindowStaysWhereItWasDropped) {
    pointerTo(320, 34);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    drag(320, 34, 640, 20);
    ASSERT_TRUE(test::waitUntil([&] { return windowNamed("Corvane layout strip").has_value(); }, 5s));
    // Still within the hold area, but below the strip's bottom edge (80).
    drag(640, 20, 640, 100, 4);
    ASSERT_TRUE(windowNamed("Corvane layout strip").has_value());
    // A preview shown while the pointer crossed a slot on its way down goes once the pointer is below.
    EXPECT_TRUE(test::waitUntil([&] { return !windowNamed("Corvane layout preview"); }, 5s));
    const auto dropped = frameOf(xlogo);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(test::waitUntil([&] { return !windowNamed("Corvane layout strip"); }, 5s));
    // The release was taken as no drop: nothing is left to move the window.
    EXPECT_TRUE(test::waitUntil([&] { return trace.has(TraceEvent::layoutReleasedOffTiles); }, 5s));
    EXPECT_FALSE(trace.has(TraceEvent::layoutDropping));
    EXPECT_EQ(frameOf(xlogo), dropped);
    EXPECT_NE(frameOf(xlogo), (Frame{0, 24, 640, 776}));
}

TEST_F(CompositedProgramTest, TheOutlineIsTranslucent) {
    dragOverTheFirstTile();
    if (HasFatalFailure()) return;
    // The desktop shows through, lightened by the outline's white: inside the outline a little
    // brighter than the same desktop outside it, never the opaque fill.
    QColor inside, outside;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            inside = screenPixel(100, 600);
            outside = screenPixel(900, 600);
            return inside != QColor(36, 36, 36) && inside.red() > outside.red() + 10 &&
                   inside.red() < outside.red() + 60;
        },
        3s))
        << inside.name().toStdString() << " over " << outside.name().toStdString();
    const char* pictures = std::getenv("CORVANE_PICTURES");
    gDisplay->screenshot(std::filesystem::path(pictures && *pictures ? pictures : ::testing::TempDir()) /
                         "window-layout-outline-composited.png");
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(test::waitUntil([&] { return frameOf(xlogo) == Frame{0, 24, 640, 776}; }, 5s));
}
