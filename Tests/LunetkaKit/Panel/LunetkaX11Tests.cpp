// The presenter on the island's test desktop: Xvfb 1920x1080, openbox, tint2 as the top panel.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <map>
#include <sstream>

#include "LunetkaKit/Panel/Lunetka.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Clock and queue live in the object itself here, because each test keeps a single presenter. That
// presenter owns the timers, and the fixture only borrows a pointer to move time on.
class ManualTimers final : public PanelTimers {
public:
    void after(double seconds, std::function<void()> callback) override {
        due.emplace(now + seconds, std::move(callback));
    }
    void advance(double seconds) {
        const double end = now + seconds + 1e-9;
        while (!due.empty() && due.begin()->first <= end) {
            auto next = due.begin();
            // Set to the wait's due time before the callback runs, so waits it queues are counted
            // from that moment and may still run in this call.
            now = std::max(now, next->first);
            auto callback = std::move(next->second);
            due.erase(next);
            callback();
        }
        now = end;
    }
    double now = 0;
    std::multimap<double, std::function<void()>> due;
};

// One private X display serves the whole suite, while each test gets its own window system, layer
// and presenter. The members are declared in the order they depend on each other, so they are
// destroyed in reverse, the presenter first.
class LunetkaX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display = new PrivateDisplay;
        PrivateDisplay::Options options;
        options.screen = "1920x1080x24";
        options.topPanel = true;
        // A root colour far from black, so that the screenshot check can tell the desktop from an
        // area painted black.
        options.rootColour = "#3a6ea5";
        // Without a display the application is not started; SetUp() then skips each test with the
        // reason.
        if (!display->start(options)) return;
        ensureApplication(display->name());
    }
    static void TearDownTestSuite() {
        // The application is connected to this display, so it has to end before the server goes
        // away.
        endApplication();
        delete display;
        display = nullptr;
    }
    void SetUp() override {
        if (display->name().empty() || !display->why().empty()) GTEST_SKIP() << display->why();
        windows = WindowSystem::forDisplay(display->name());
        layer = PanelWindowLayer::forDisplay(display->name(), *windows);
        auto owned = std::make_unique<ManualTimers>();
        // The pointer is taken before ownership moves into the presenter, and is good only while
        // that presenter lives.
        timers = owned.get();
        presenter = std::make_unique<Lunetka>(LunetkaHoverBehavior(), LunetkaStyle::automatic(),
                                              new QLabel(QStringLiteral("expanded")), new QLabel(QStringLiteral("L")),
                                              new QLabel(QStringLiteral("R")), std::move(owned), layer.get());
        // Takes the height of the real menu bar, or 24 when the top panel reserves no space.
        presenter->notchlessCutout = [](const LunetkaScreen& screen) {
            return std::optional<QSizeF>(QSizeF(185, screen.menuBarHeight() > 0 ? screen.menuBarHeight() : 24));
        };
    }
    void TearDown() override {
        // The presenter goes while the layer and the application still exist; the events its
        // closing leaves behind are then handled before the next test.
        presenter.reset();
        QCoreApplication::processEvents();
    }

    // Read from the live screen at each call, since the available area depends on the space the
    // top panel has reserved.
    static LunetkaScreen primary() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return {screen->name().toStdString(), screen->geometry(), screen->availableGeometry(), {}, {}};
    }

    // Windows of the root's tree, bottom to top, as "0x…" ids.
    std::vector<std::string> stacking() {
        std::vector<std::string> ids;
        std::istringstream lines(display->windowTree());
        std::string line;
        while (std::getline(lines, line)) {
            // Takes the first id on the line, up to the next space. Lines that count children are
            // left out, as they name no window of their own.
            const auto at = line.find("0x");
            if (at != std::string::npos && line.find("children") == std::string::npos)
                ids.push_back(line.substr(at, line.find(' ', at) - at));
        }
        // The tree is listed from the top window down, and the callers compare positions from the
        // bottom up.
        std::reverse(ids.begin(), ids.end());
        return ids;
    }

    // Written as in the window tree, lower case without padding, so that ids can be compared as
    // text.
    static std::string hex(unsigned long id) {
        std::ostringstream out;
        out << "0x" << std::hex << id;
        return out.str();
    }

    static PrivateDisplay* display;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<PanelWindowLayer> layer;
    ManualTimers* timers = nullptr;
    std::unique_ptr<Lunetka> presenter;
};

PrivateDisplay* LunetkaX11Test::display = nullptr;

TEST_F(LunetkaX11Test, CompactOnThePrimaryScreen) {
    int done = 0;
    presenter->compact(primary(), [&] { ++done; });
    ASSERT_NE(presenter->window(), nullptr);
    const unsigned long id = presenter->window()->winId();
    ASSERT_TRUE(waitUntil([&] { return presenter->window()->windowHandle()->isExposed(); }));
    EXPECT_EQ(presenter->notchSize(), QSizeF(185, 24));
    std::string info;
    // Size and position are asked of the X server and not of Qt, and polled, because the window
    // manager applies them in its own time.
    EXPECT_TRUE(waitUntil([&] {
        info = display->run("xwininfo", {"-id", std::to_string(id)});
        return info.find("-geometry 960x1080+480+0") != std::string::npos;
    })) << info;
    std::string states;
    // The window manager sets these states one after another, so the property is read again until
    // all four are there.
    EXPECT_TRUE(waitUntil([&] {
        states = display->xprop(id, "_NET_WM_STATE");
        for (const char* state :
             {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            if (states.find(state) == std::string::npos) return false;
        return true;
    })) << states;
    const std::string hints = display->xprop(id, "WM_HINTS");
    EXPECT_NE(hints.find("Client accepts input or input focus: False"), std::string::npos) << hints;

    // Above tint2: later in the root's stacking order than every window of the top panel.
    const auto order = stacking();
    const auto panelAt = std::find(order.begin(), order.end(), hex(id));
    ASSERT_NE(panelAt, order.end());
    const std::string tint2 = display->run("xdotool", {"search", "--class", "tint2"});
    std::istringstream ids(tint2);
    std::string decimal;
    while (ids >> decimal) {
        // xdotool prints decimal ids and the tree holds hexadecimal ones, so each is converted
        // before the search. A tint2 window that is not in the list is passed over.
        const auto at = std::find(order.begin(), order.end(), hex(std::stoul(decimal)));
        if (at != order.end()) {
            EXPECT_LT(at, panelAt) << "tint2 window " << decimal << " is above the panel";
        }
    }

    // The waits above took real time, but the presenter's clock has not moved, so the completion
    // is still exactly 0.4 s away.
    timers->advance(0.39);
    EXPECT_EQ(done, 0);
    timers->advance(0.01);
    EXPECT_EQ(done, 1);
}

TEST_F(LunetkaX11Test, ClicksOnTheEmptyAreaReachTheWindowBelowAndTheKeyboardComesBack) {
    if (!haveProgram("xterm")) GTEST_SKIP() << "xterm is not installed";
    auto xterm = ChildProcess::start("xterm", {"-T", "below", "-geometry", "120x40+400+300", "-e", "sleep", "60"},
                                     {.environment = {{"DISPLAY", display->name()}},
                                      .output = ChildOutput::discard,
                                      .errors = ChildOutput::discard});
    std::optional<WindowSystem::WindowId> terminal;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The terminal is known by its title, and the wait is long because a new process has
            // to start and be managed first.
            for (const auto& window : windows->clientWindows())
                if (window.title == "below") terminal = window.id;
            return terminal.has_value();
        },
        std::chrono::seconds(30)));

    presenter->compact(primary());
    timers->advance(1);
    ASSERT_TRUE(waitUntil([&] { return presenter->window()->windowHandle()->isExposed(); }));
    // Asks for the panel to be active first, so that an active terminal afterwards is the result
    // of the click.
    windows->activate(presenter->window()->winId());
    // The point lies within the panel window, which spans x 480 to 1440, but well below the
    // island, and over the terminal placed at 400, 300. The click must therefore pass through the
    // panel.
    display->run("xdotool", {"mousemove", "600", "500", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == terminal; })) << "the xterm did not take the click";

    // A click on the island itself does not activate it or move the focus.
    display->run("xdotool", {"mousemove", "960", "10", "click", "1"});
    // Lets the presenter handle the click before the check, or a wrong change of focus could go
    // unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(layer->activeWindow(), terminal);

    // Without a compositor, nothing black is drawn outside the island.
    TemporaryFolder folder;
    ASSERT_TRUE(display->screenshot(folder.path() / "root.png"));
    const QImage shot(QString::fromStdString((folder.path() / "root.png").string()));
    ASSERT_FALSE(shot.isNull());
    // Inside the panel window but outside the island, and above the terminal, which starts at y
    // 300: the desktop colour should show through here.
    const QColor pixel = shot.pixelColor(600, 100);
    EXPECT_FALSE(pixel.red() < 8 && pixel.green() < 8 && pixel.blue() < 8) << pixel.name().toStdString();
    shot.save(QStringLiteral("/tmp/corvane-island-compact.png"));

    presenter->takeKeyboard();
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == presenter->window()->winId(); }));
    // Taking the keyboard makes the panel active; handing it back must return the focus to the
    // window that had it before, here the terminal.
    presenter->handBackKeyboard();
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == terminal; }));
}

TEST_F(LunetkaX11Test, HideRemovesTheWindowAndAQuickExpandBuildsANewOne) {
    presenter->expand(primary());
    timers->advance(1);
    // Kept as a number, since the window itself is gone by the time the id is looked up.
    const unsigned long first = presenter->window()->winId();
    ASSERT_TRUE(waitUntil([&] { return presenter->window()->windowHandle()->isExposed(); }));
    presenter->hide();
    EXPECT_EQ(presenter->state(), LunetkaState::hidden);
    // Only 0.1 s into the close, so the expand meets a window that is still being taken down.
    timers->advance(0.1);
    presenter->expand(primary());
    timers->advance(1);
    ASSERT_NE(presenter->window(), nullptr);
    const unsigned long second = presenter->window()->winId();
    EXPECT_NE(second, first);
    EXPECT_TRUE(waitUntil([&] {
        const std::string tree = display->windowTree();
        // The space after the id makes it a whole-word match: 0x40001 would otherwise also be
        // found in 0x400012.
        return tree.find(hex(first) + " ") == std::string::npos && tree.find(hex(second) + " ") != std::string::npos;
    }));

    presenter->hide();
    timers->advance(1);
    EXPECT_EQ(presenter->window(), nullptr);
    // The presenter drops its window at once on its own clock, but the server's tree follows later
    // and has to be polled.
    EXPECT_TRUE(waitUntil([&] { return display->windowTree().find(hex(second) + " ") == std::string::npos; }));
}

}  // namespace
