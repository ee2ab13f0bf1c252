// The presenter on the island's test desktop: Xvfb 1920x1080, openbox, tint2 as the top panel; each
// test runs with the panel managed by the window manager and as an override-redirect window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "IslandGeometry/NotchMetrics.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Panel/ManualPanelTimers.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Terminals/TestTerminal.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// The island's measure of a screen, as the controller answers the cutout.
std::optional<QSizeF> islandCutout(const PanelScreen& screen) {
    // A missing auxiliary area stays missing and does not become an empty rectangle, so a screen
    // without a housing reaches NotchMetrics with two empty options.
    auto rect = [](const std::optional<QRect>& r) -> std::optional<IslandRect> {
        if (!r) return std::nullopt;
        return IslandRect{double(r->x()), double(r->y()), double(r->width()), double(r->height())};
    };
    const QRect& f = screen.frame;
    const NotchMetrics physical({double(f.x()), double(f.y()), double(f.width()), double(f.height())},
                                rect(screen.auxiliaryTopLeft), rect(screen.auxiliaryTopRight), 0);
    // The second measure takes the physical one together with the height of the top panel. On this
    // desktop the 24-px panel gives 185 x 24, which is what the compact test expects.
    const NotchMetrics island = NotchMetrics::island(physical, screen.topPanelHeight());
    return QSizeF(island.notchWidth, island.notchHeight);
}

// The fixture gives each test its own presenter, layer and timers on one display that the whole
// suite shares. Whatever a test changes on that desktop (top panel, compositor, windows) has to be
// put back before it ends, because the next test, also in the other mode, finds it as it was left.
class IslandPanelX11Test : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { display = SharedDisplay::open(DisplayEnvironment::islandDesktop()); }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test's body but still run TearDown, which
        // therefore has to cope with a presenter that was never made.
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        windows = WindowSystem::forDisplay(display->name());
        // The mode is in the environment before the layer is made, so the layer finds it whether
        // it reads the variable at once or later.
        home.setEnv(PanelWindowLayer::modeVariable, GetParam());
        layer = PanelWindowLayer::forDisplay(display->name(), *windows);
        auto owned = std::make_unique<test::ManualPanelTimers>();
        // Ownership of the timers moves into the presenter below. This plain pointer is kept so
        // that a test can advance the time, and it is valid just as long as the presenter lives.
        timers = owned.get();
        presenter = std::make_unique<IslandPanel>(
            PanelHoverBehavior(), PanelStyle::automatic(), new QLabel(QStringLiteral("expanded")),
            new QLabel(QStringLiteral("L")), new QLabel(QStringLiteral("R")), std::move(owned), layer.get());
        // The measure has to be in place before the first compact or expand, since the tests read
        // the resulting size from notchSize().
        presenter->notchlessCutout = islandCutout;
    }
    void TearDown() override {
        // The presenter holds a plain pointer to the layer, so it goes first. Running the pending
        // events afterwards keeps them from spilling into the next test, which works on the same
        // display.
        presenter.reset();
        QCoreApplication::processEvents();
    }

    // Built anew at each call, because the available geometry changes with the top panel. A test
    // that restarts tint2 must wait for the new work area before it calls this. The two empty
    // fields are the auxiliary areas: this screen has no housing.
    static PanelScreen primary() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return {screen->name().toStdString(), screen->geometry(), screen->availableGeometry(), {}, {}};
    }

    // Windows of the root's tree, bottom to top, as "0x…" ids.
    std::vector<std::string> stacking() {
        std::vector<std::string> ids;
        std::istringstream lines(display->windowTree());
        std::string line;
        while (std::getline(lines, line)) {
            const auto at = line.find("0x");
            // Cuts the id out of a line of the tree: from "0x" up to the next blank, or to the end
            // of the line if none follows. Lines that count children name no window and are passed
            // over.
            if (at != std::string::npos && line.find("children") == std::string::npos)
                ids.push_back(line.substr(at, line.find(' ', at) - at));
        }
        // The tree lists the topmost window first. Turned round, a later place in the list means
        // higher on the screen, which is the order the tint2 comparison relies on.
        std::reverse(ids.begin(), ids.end());
        return ids;
    }

    // Ids are compared as text, so the spelling must match the window tree's: lower case, no
    // padding. 255 becomes "0xff".
    static std::string hex(unsigned long id) {
        std::ostringstream out;
        out << "0x" << std::hex << id;
        return out.str();
    }

    static PrivateDisplay* display;
    TemporaryHome home;
    // The order of these members matters: the layer is made from the window system and the
    // presenter from the layer, and C++ destroys them in reverse.
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<PanelWindowLayer> layer;
    test::ManualPanelTimers* timers = nullptr;
    std::unique_ptr<IslandPanel> presenter;
};

PrivateDisplay* IslandPanelX11Test::display = nullptr;

TEST_P(IslandPanelX11Test, CompactOnThePrimaryScreen) {
    int done = 0;
    presenter->compact(primary(), [&] { ++done; });
    ASSERT_NE(presenter->window(), nullptr);
    const unsigned long id = presenter->window()->winId();
    ASSERT_TRUE(waitUntil([&] { return presenter->window()->windowHandle()->isExposed(); }));
    EXPECT_EQ(presenter->notchSize(), QSizeF(185, 24));
    std::string info;
    EXPECT_TRUE(waitUntil([&] {
        info = display->run("xwininfo", {"-id", std::to_string(id)});
        // The window is half the screen wide, centred and of full height: (1920 - 960) / 2 = 480
        // from the left. It is polled because the window manager may still be placing the window,
        // and the last answer is kept for the failure message.
        return info.find("-geometry 960x1080+480+0") != std::string::npos;
    })) << info;
    const bool overrideRedirect = std::string(GetParam()) == "override";
    EXPECT_NE(info.find(std::string("Override Redirect State: ") + (overrideRedirect ? "yes" : "no")),
              std::string::npos)
        << info;
    std::string states;
    EXPECT_TRUE(waitUntil([&] {
        // The four states need not arrive together, so the property is read again until one
        // reading holds them all.
        states = display->xprop(id, "_NET_WM_STATE");
        for (const char* state :
             {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            if (states.find(state) == std::string::npos) return false;
        return true;
    })) << states;
    const std::string hints = display->xprop(id, "WM_HINTS");
    // With the input hint off, a window manager does not hand the panel the focus merely because
    // it appeared or was clicked.
    EXPECT_NE(hints.find("Client accepts input or input focus: False"), std::string::npos) << hints;

    // Above tint2: later in the root's stacking order than every window of the top panel.
    const auto order = stacking();
    const auto panelAt = std::find(order.begin(), order.end(), hex(id));
    ASSERT_NE(panelAt, order.end());
    const std::string tint2 = display->run("xdotool", {"search", "--class", "tint2"});
    std::istringstream ids(tint2);
    std::string decimal;
    while (ids >> decimal) {
        // xdotool prints decimal ids while the tree has hexadecimal ones, hence the conversion. An
        // id that the tree does not contain has no place in the order and is skipped.
        const auto at = std::find(order.begin(), order.end(), hex(std::stoul(decimal)));
        if (at != order.end()) {
            EXPECT_LT(at, panelAt) << "tint2 window " << decimal << " is above the panel";
        }
    }

    // The completion is due 0.4 s after compact: nothing at 0.39, and exactly one call once the
    // last 0.01 has passed. The manual timers make this exact, with no real waiting.
    timers->advance(0.39);
    EXPECT_EQ(done, 0);
    timers->advance(0.01);
    EXPECT_EQ(done, 1);
}

TEST_P(IslandPanelX11Test, ClicksOnTheEmptyAreaReachTheWindowBelowAndTheKeyboardComesBack) {
    if (!haveProgram("xterm")) FAIL() << "xterm is not installed (scripts/bootstrap installs it)";
    ChildProcess xterm;
    // The terminal's corner is at 400,300, so the click at 600,500 lands 200 px inside it both
    // ways. The same point also lies within the panel's window, which spans 480 to 1440, and that
    // is what makes the click a test of the empty area.
    const auto terminal = startTerminal(xterm, {display->name(), "below", "120x40+400+300"}, *windows);
    ASSERT_TRUE(terminal);

    presenter->compact(primary());
    timers->advance(1);
    ASSERT_TRUE(waitUntil([&] { return presenter->window()->windowHandle()->isExposed(); }));
    // The panel is activated first so that the terminal is not simply still active from its start;
    // the click has to be what brings the focus to it.
    windows->activate(presenter->window()->winId());
    display->run("xdotool", {"mousemove", "600", "500", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == terminal; })) << "the xterm did not take the click";

    // A click on the island itself does not activate it or move the focus.
    display->run("xdotool", {"mousemove", "960", "10", "click", "1"});
    QCoreApplication::processEvents();
    EXPECT_EQ(layer->activeWindow(), terminal);

    // Beside the island the desktop shows through, never black, with or without a compositor.
    TemporaryFolder folder;
    // The pixel 600,100 is inside the panel's window, left of the island (which begins near 867)
    // and above the terminal (which begins at 300). A failed or unreadable screenshot gives no
    // colour, so a polling caller just tries again.
    auto besideTheIsland = [&]() -> std::optional<QColor> {
        const auto path = folder.path() / "root.png";
        if (!display->screenshot(path)) return std::nullopt;
        const QImage shot(QString::fromStdString(path.string()));
        if (shot.isNull()) return std::nullopt;
        return shot.pixelColor(600, 100);
    };
    const auto isBlack = [](const QColor& c) { return c.red() < 8 && c.green() < 8 && c.blue() < 8; };
    // Taken before the compositor starts: this colour is the baseline that shows later whether
    // xcompmgr has painted.
    const auto plain = besideTheIsland();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name().toStdString(), "#3a6ea5") << "without a compositor the root's colour shows";
    ASSERT_TRUE(display->startCompositor()) << display->why();
    ASSERT_TRUE(waitUntil([&] { return layer->compositorRuns(); }));
    // xcompmgr paints its own grey where the root has no background picture: wait for its frame.
    std::optional<QColor> composited;
    EXPECT_TRUE(waitUntil([&] {
        composited = besideTheIsland();
        return composited && *composited != *plain;
    })) << "xcompmgr never painted";
    ASSERT_TRUE(composited);
    EXPECT_FALSE(isBlack(*composited)) << "with xcompmgr: " << composited->name().toStdString();
    // The display outlives this test, so the compositor is stopped, and seen to be gone, before
    // the keyboard is tried.
    display->stopCompositor();
    ASSERT_TRUE(waitUntil([&] { return !layer->compositorRuns(); }));

    presenter->takeKeyboard();
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == presenter->window()->winId(); }));
    // The terminal was active when the island took the keyboard, so it is the window that must get
    // it back.
    presenter->handBackKeyboard();
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == terminal; }));
}

// A window manager's close (wmctrl -c, a panel's close) would leave the island gone until the
// program starts again: the window refuses it and stays on screen. The program's own close goes on.
TEST_P(IslandPanelX11Test, TheIslandRefusesACloseFromTheWindowSystem) {
    presenter->compact(primary());
    timers->advance(1);
    ASSERT_NE(presenter->window(), nullptr);
    // Kept to prove below that the presenter still holds the very same window and did not quietly
    // build another.
    PanelWindow* window = presenter->window();
    ASSERT_TRUE(waitUntil([&] { return window->windowHandle()->isExposed(); }));
    const unsigned long id = window->winId();
    const bool managed = std::string(GetParam()) == "managed";
    // Managed, the window manager is asked, as a pager or a task bar asks it; over its head, the
    // window itself is.
    if (managed) {
        // wmctrl works through the window manager, which must have dealt with the new window
        // before it can be asked to close it.
        ASSERT_TRUE(display->windowManagerCaughtUp());
        display->run("wmctrl", {"-i", "-c", hex(id)});
    } else {
        ASSERT_TRUE(display->askToClose(id));
    }
    // The counter proves that the request arrived. Without it, the checks below would also pass if
    // no close had ever reached the window.
    ASSERT_TRUE(waitUntil([&] { return window->refusedCloses() == 1; })) << "the close never arrived";
    if (managed) {
        // And the message a window manager sends, sent by hand.
        ASSERT_TRUE(display->askToClose(id));
        ASSERT_TRUE(waitUntil([&] { return window->refusedCloses() == 2; }));
    }
    EXPECT_EQ(presenter->window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(presenter->state(), PanelState::compact);
    const std::string info = display->run("xwininfo", {"-id", std::to_string(id)});
    EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos) << info;

    // The same window accepts a close called from the program, so the refusal depends on where the
    // close comes from.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}

TEST_P(IslandPanelX11Test, HideRemovesTheWindowAndAQuickExpandBuildsANewOne) {
    presenter->expand(primary());
    timers->advance(1);
    const unsigned long first = presenter->window()->winId();
    ASSERT_TRUE(waitUntil([&] { return presenter->window()->windowHandle()->isExposed(); }));
    // The state turns hidden at once, before any time passes; the window itself goes later, as the
    // end of this test shows.
    presenter->hide();
    EXPECT_EQ(presenter->state(), PanelState::hidden);
    // Just 0.1 s of the hide has passed when the next expand comes. The new presentation must not
    // take over the old window, and the rest of the hide must not take the new one away.
    timers->advance(0.1);
    presenter->expand(primary());
    timers->advance(1);
    ASSERT_NE(presenter->window(), nullptr);
    const unsigned long second = presenter->window()->winId();
    EXPECT_NE(second, first);
    EXPECT_TRUE(waitUntil([&] {
        const std::string tree = display->windowTree();
        // The blank after the id keeps a short id from matching the start of a longer one, as
        // "0x60000" would in "0x600003".
        return tree.find(hex(first) + " ") == std::string::npos && tree.find(hex(second) + " ") != std::string::npos;
    }));

    presenter->hide();
    timers->advance(1);
    EXPECT_EQ(presenter->window(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return display->windowTree().find(hex(second) + " ") == std::string::npos; }));
}

TEST_P(IslandPanelX11Test, TheTopPanelsHeightGivesTheIslandItsMeasure) {
    auto visibleTop = [] { return QGuiApplication::primaryScreen()->availableGeometry().top(); };
    // Whatever happens below, the next test finds the usual 24-px top panel.
    struct Restore {
        PrivateDisplay* display;
        // A destructor does this because a failed ASSERT returns from the test at once and would
        // skip a plain call at the end.
        ~Restore() { display->startTopPanel(24); }
    } restore{display};

    // One full round of compact and hide comes first, so that each case below has to build a
    // window of its own, with an id that differs from this one.
    presenter->compact(primary());
    timers->advance(1);
    ASSERT_NE(presenter->window(), nullptr);
    const unsigned long first = presenter->window()->winId();
    presenter->hide();
    timers->advance(1);
    ASSERT_EQ(presenter->window(), nullptr);

    struct Case {
        std::optional<int> topPanel;  // none: tint2 stopped
        QSizeF measure;
    };
    // With no top panel the work area starts at 0, yet the island still gets a height of 24; a
    // 30-px panel gives 30. The width does not depend on the panel.
    const Case cases[] = {{std::nullopt, QSizeF(185, 24)}, {30, QSizeF(185, 30)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topPanel ? "tint2 " + std::to_string(*c.topPanel) + " px" : "tint2 stopped");
        if (c.topPanel) {
            ASSERT_TRUE(display->startTopPanel(*c.topPanel)) << display->why();
        } else {
            display->stopTopPanel();
        }
        // Qt learns of the new work area through the event loop some time after tint2 starts or
        // stops. Calling primary() earlier would measure the old height.
        ASSERT_TRUE(waitUntil([&] { return visibleTop() == c.topPanel.value_or(0); }, std::chrono::seconds(10)))
            << "the work area's top stayed at " << visibleTop();
        presenter->compact(primary());
        timers->advance(1);
        ASSERT_NE(presenter->window(), nullptr);
        EXPECT_NE(presenter->window()->winId(), first);
        EXPECT_TRUE(waitUntil([&] { return presenter->window()->windowHandle()->isExposed(); }));
        EXPECT_EQ(presenter->window()->windowHandle()->opacity(), 1.0);
        EXPECT_EQ(presenter->notchSize(), c.measure);
        // Leaves no window behind, so the next case starts from hidden again.
        presenter->hide();
        timers->advance(1);
    }
}

// These two strings are at once the value of the mode variable, the suffix of the test names and
// what the tests compare GetParam() with. Changing one means changing it in all these places.
INSTANTIATE_TEST_SUITE_P(PanelModes, IslandPanelX11Test, ::testing::Values("managed", "override"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
