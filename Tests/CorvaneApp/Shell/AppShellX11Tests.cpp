// The application shell on a real X display: Xvfb with openbox as the window manager and trayer as
// the tray host, all started by this test program on a free display number. The first half runs
// the delegate in this process; the second half runs the built Corvane as a person would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <future>
#include <set>
#include <sstream>

#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/ScreenHub.hpp"
#include "CorvaneApp/MainWindow/CorvaneWindowController.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Shell/AppDelegate.hpp"
#include "CorvaneApp/Shell/LinkHandOver.hpp"
#include "CorvaneApp/Shell/StatusItem.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Integrations/ClaudeHookInstaller.hpp"
#include "MenuLines.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Socket/SocketPath.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/TraceLines.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::PrivateDisplay;

// One private display for the whole test program, with a window manager and a tray host, and the
// application on it.
PrivateDisplay* gDisplay = nullptr;
std::string gWhy;

class XEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        display_ = std::make_unique<PrivateDisplay>();
        if (!display_->start({.windowManager = true, .trayHost = true})) {
            gWhy = display_->why();
            display_.reset();
            return;
        }
        gDisplay = display_.get();
        test::ensureApplication(gDisplay->name());
    }
    void TearDown() override {
        // The application lets go of the display before the display goes.
        test::endApplication();
        gDisplay = nullptr;
        display_.reset();
    }

private:
    std::unique_ptr<PrivateDisplay> display_;
};

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new XEnvironment);

// How many different colours a part of an image holds: a blank area has one or two.
size_t colourCount(const QImage& image, const QRect& area) {
    std::set<QRgb> colours;
    QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 1)
        for (int x = inside.left(); x <= inside.right(); x += 1) colours.insert(image.pixel(x, y));
    return colours.size();
}

void keepScreenshot(const QImage& image, const std::string& name) {
    auto path = test::screensFolder() / name;
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG")) << path;
}

class ShellOnX11Test : public test::IsolatedTest {
protected:
    void SetUp() override {
        if (!gDisplay) FAIL() << "the private X display did not start: " << gWhy;
        LaunchOptions::setArguments({});
    }
    void TearDown() override {
        delegate.reset();
        LaunchOptions::setArguments({});
        QApplication::processEvents();
    }

    void launch(std::vector<std::string> arguments = {}) {
        LaunchOptions::setArguments(std::move(arguments));
        delegate = std::make_unique<AppDelegate>(defaults, ownerLogs);
        ASSERT_TRUE(delegate->start());
    }

    DefaultsStore defaults{DefaultsStore::standardFile()};
    // Left closed: these launches write no diagnostic file.
    OwnerLogs ownerLogs;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(ShellOnX11Test, StartsWithItsTrayIconAndMenus) {
    launch();
    // Nothing opens at launch unless asked.
    EXPECT_EQ(delegate->appWindow()->window(), nullptr);
    StatusItem* item = delegate->statusItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(item->icon().isVisible());
    EXPECT_EQ(item->icon().toolTip(), QStringLiteral("Corvane"));
    // The tray host holds the icon.
    EXPECT_TRUE(test::waitUntil([] { return !gDisplay->trayIcons().empty(); }, 5s));
    EXPECT_TRUE(test::waitUntil([&] { return item->icon().geometry().isValid(); }, 5s));

    item->menuNeedsUpdate();
    EXPECT_EQ(test::describe(*item->menu()), (std::vector<std::string>{
                                                 "Show / Hide Panel",
                                                 "Window Layouts > #6",
                                                 "Settings…",
                                                 "Call Notes… #1",
                                                 "Take Notes #2",
                                                 "Add Recording… #4",
                                                 "Setup Guide…",
                                                 "Help >",
                                                 "---",
                                                 "Quit Corvane",
                                             }));
    // The layouts' submenu fills when it opens; switched off, the item is hidden.
    QMenu* layouts = item->menu()->actions().at(1)->menu();
    ASSERT_NE(layouts, nullptr);
    // The layouts' shortcuts are taken once the first frame is out; the submenu shows them then.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            emit layouts->aboutToShow();
            return !layouts->actions().empty() &&
                   layouts->actions().first()->text().toStdString() == "Left half\tCtrl+Alt+Super+←";
        },
        5s));
    EXPECT_EQ(layouts->actions().size(), 16 + 5 + 1 + 1);
    EXPECT_EQ(layouts->actions().last()->text().toStdString(), "Window Layout Settings…");
    // Its settings item opens Settings on the appearance page, revealing the window layouts.
    layouts->actions().last()->trigger();
    EXPECT_EQ(delegate->settingsModel()->pane(), SettingsPane::appearance);
    ASSERT_TRUE(delegate->settingsModel()->revealRequest());
    EXPECT_EQ(delegate->settingsModel()->revealRequest()->anchor, SettingsAnchor::windowLayouts);
    EXPECT_TRUE(test::waitUntil(
        [&] { return delegate->appWindow()->window() && delegate->appWindow()->window()->isVisible(); }, 5s));
    delegate->windowLayouts()->setEnabled(false);
    item->menuNeedsUpdate();
    EXPECT_EQ(test::describe(*item->menu()).at(1), "Window Layouts > #6 (hidden)");

    ASSERT_NE(delegate->mainMenu(), nullptr);
    std::vector<std::string> top;
    for (QAction* action : delegate->mainMenu()->actions()) top.push_back(action->text().toStdString());
    EXPECT_EQ(top, (std::vector<std::string>{"&Corvane", "&Edit", "&Window", "&Help"}));

    // The bridge listens.
    EXPECT_TRUE(std::filesystem::exists(SocketPath::listening(false)));
    EXPECT_TRUE(delegate->handOver()->isListening());
}

TEST_F(ShellOnX11Test, TrayCallNotesOpenTheCallsPageAndHideWhileCallNotesAreOff) {
    launch();
    StatusItem* item = delegate->statusItem();
    ASSERT_NE(item, nullptr);
    const auto line = [&](int tag) {
        for (const std::string& entry : test::describe(*item->menu()))
            if (entry.find(" #" + std::to_string(tag)) != std::string::npos) return entry;
        return std::string();
    };
    item->menuNeedsUpdate();
    EXPECT_EQ(line(StatusMenus::kCallNotesTag), "Call Notes… #1");
    EXPECT_EQ(line(StatusMenus::kNotesTag), "Take Notes #2");
    QAction* calls = StatusMenus::itemWithTag(*item->menu(), StatusMenus::kCallNotesTag);
    ASSERT_NE(calls, nullptr);
    calls->trigger();
    EXPECT_TRUE(test::waitUntil([&] { return delegate->appWindow()->callsPageIsShowing(); }, 5s));

    defaults.set("meetings.enabled", false);
    item->menuNeedsUpdate();
    EXPECT_EQ(line(StatusMenus::kCallNotesTag), "Call Notes… #1 (hidden)");
    EXPECT_EQ(line(StatusMenus::kNotesTag), "Take Notes #2 (hidden)");
}

TEST_F(ShellOnX11Test, TrayMenuOpensAndIsPhotographed) {
    launch();
    StatusItem* item = delegate->statusItem();
    std::vector<unsigned long> icons;
    ASSERT_TRUE(test::waitUntil([&] { return !(icons = gDisplay->trayIcons()).empty(); }, 5s));
    // Where the tray host has put the icon: inside its 28-px strip at the top, and staying there
    // from one reading to the next. The mark is looked for below wherever it is by then.
    QRect icon;
    const auto placement = [&] {
        icons = gDisplay->trayIcons();
        const auto placed = icons.empty() ? std::nullopt : gDisplay->describe(icons.front());
        return placed ? QRect(placed->x, placed->y, placed->width, placed->height) : QRect();
    };
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const QRect now = placement();
            const bool still = now == icon && now.isValid() && now.top() >= 0 && now.bottom() < 28;
            icon = now;
            return still;
        },
        5s))
        << icon.x() << "," << icon.y() << " " << icon.width() << "×" << icon.height();
    // Where a click on the icon opens it.
    item->popUp(icon.bottomLeft() + QPoint(0, 2));
    ASSERT_TRUE(test::waitUntil([&] { return item->menu()->isVisible(); }, 3s));

    // The mark in the tray: the body's colour is there, and the eyes let the tray show through.
    // The colour follows the tray's ground, which the item may read only after it showed the mark
    // in the desktop scheme's tone: it is taken anew at each look.
    const auto bodyPixelsIn = [&](const QImage& screen, const QRect& area) {
        const QColor body = TrayMark::colour(item->tone());
        size_t pixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(screen.pixel(x, y)).rgb() == body.rgb()) ++pixels;
        return pixels;
    };
    // The screen once the open menu has drawn its items and the tray its mark, which on a busy
    // machine may come a little later.
    QImage screen;
    QRect menu;
    QRect iconArea;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            if (const QRect now = placement(); now.isValid()) icon = now;
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            menu = item->menu()->geometry();
            iconArea = icon.intersected(screen.rect());
            return colourCount(screen, menu) > 8 &&
                   bodyPixelsIn(screen, iconArea) > size_t(iconArea.width() * iconArea.height() / 5);
        },
        10s));
    keepScreenshot(screen, "tray-menu.png");
    EXPECT_GT(menu.height(), 100);
    EXPECT_GT(colourCount(screen, menu), 8u) << "the open menu shows its items";
    EXPECT_GT(bodyPixelsIn(screen, iconArea), size_t(iconArea.width() * iconArea.height() / 5));
    EXPECT_GT(colourCount(screen, iconArea), 2u);
    item->menu()->hide();
}

TEST_F(ShellOnX11Test, SettingsAtLaunchOpenTheWindowAtItsSizeAndItKeepsItsMinimum) {
    launch({"--settings"});
    CorvaneWindowController* controller = delegate->appWindow();
    ASSERT_NE(controller->window(), nullptr);
    QMainWindow* window = controller->window();
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible() && window->isActiveWindow(); }, 5s));
    EXPECT_EQ(controller->view()->size(), CorvaneWindowController::kContentSize);
    EXPECT_EQ(window->menuBar(), delegate->mainMenu());

    // The window as the screen shows it, with the window manager's frame, once the sidebar and the
    // settings column are drawn (on a busy machine the column may come a frame after the sidebar).
    QRect frame;
    QImage shot;
    QRect sidebar;
    QRect detail;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            frame = window->frameGeometry();
            shot = QGuiApplication::primaryScreen()
                       ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                       .toImage();
            sidebar = QRect(controller->view()->mapToGlobal(QPoint(0, 0)) - frame.topLeft(), QSize(176, 300));
            detail = QRect(controller->view()->mapToGlobal(QPoint(300, 100)) - frame.topLeft(), QSize(400, 300));
            return colourCount(shot, sidebar) > 8 && colourCount(shot, detail) > 8;
        },
        5s));
    keepScreenshot(shot, "main-window.png");
    EXPECT_GT(colourCount(shot, sidebar), 8u) << "the sidebar shows its search field and pages";
    EXPECT_GT(colourCount(shot, detail), 8u) << "the settings column shows the General page's rows";

    // The window manager keeps the window at least at its minimum: what it gave the window is on
    // the server once it dealt with the request, and here once the window's size follows.
    ASSERT_TRUE(gDisplay->requestSize(window->winId(), 300, 200));
    const auto given = gDisplay->describe(window->winId());
    ASSERT_TRUE(given);
    EXPECT_TRUE(test::waitUntil([&] { return window->size() == QSize(given->width, given->height); }, 5s))
        << given->width << "×" << given->height;
    ASSERT_TRUE(test::handlePostedEvents());
    EXPECT_GE(controller->view()->width(), 816);
    EXPECT_GE(controller->view()->height(), 520);
}

TEST_F(ShellOnX11Test, TheIslandsSettingsAnnounceThemselvesThroughTheOneHub) {
    launch();
    ASSERT_NE(delegate->screenHub(), nullptr);
    QSignalSpy surface(delegate->screenHub(), &ScreenHub::notchSurfaceDidChange);
    QSignalSpy policy(delegate->screenHub(), &ScreenHub::displayPolicyChanged);
    // Setting the surface it already has still tells every island window.
    delegate->appearance()->setSurface(delegate->appearance()->surface());
    EXPECT_EQ(surface.count(), 1);
    delegate->displayPolicy()->setHidesIdleStandIn(true);
    EXPECT_EQ(policy.count(), 1);
}

TEST_F(ShellOnX11Test, LaterLaunchesAreHeard) {
    launch();
    auto launchSocket = LinkHandOver::pathFor(SocketPath::listening(false));
    auto send = [&](LaunchRequest request) {
        auto sent = std::async(std::launch::async, [&] { return LinkHandOver::send(launchSocket, request); });
        test::waitUntil([&] { return test::isReady(sent); }, 5s);
        return sent.get();
    };
    test::LogCapture log;
    EXPECT_TRUE(send(LaunchRequest{{"corvane://this-mac-is-mine?mark=x"}}));
    EXPECT_TRUE(test::waitUntil([&] { return log.contains("app", "received 1 link(s)"); }, 2s));
    EXPECT_EQ(delegate->appWindow()->window(), nullptr);  // a link alone does not open the window

    EXPECT_TRUE(send(LaunchRequest{}));
    ASSERT_TRUE(test::waitUntil([&] { return delegate->appWindow()->window(); }, 2s));
    EXPECT_TRUE(test::waitUntil([&] { return delegate->appWindow()->window()->isVisible(); }, 2s));
}

TEST_F(ShellOnX11Test, TerminationSavesTheSessionCacheAndTheGateLog) {
    launch();
    delegate->saveBeforeQuit();
    EXPECT_TRUE(std::filesystem::exists(locations::stateFolder() / "sessions.json"));
    EXPECT_TRUE(std::filesystem::exists(locations::stateFolder() / "gates.json"));
}

// ---------------------------------------------------------------------------------------------
// The built application, started as a person would.

class CorvaneProgramTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        if (!gDisplay) FAIL() << "the private X display did not start: " << gWhy;
        program = test::buildBin() / "Corvane";
        ASSERT_TRUE(std::filesystem::exists(program)) << program;
        environment = gDisplay->programEnvironment(home.root());
    }

    // The program's own output goes to the test's log.
    test::ChildProcess start(std::vector<std::string> arguments = {}) {
        return test::ChildProcess::start(program, arguments,
                                         {.environment = environment,
                                          .emptyEnvironment = true,
                                          .output = test::ChildOutput::inherit,
                                          .errors = test::ChildOutput::inherit});
    }

    std::filesystem::path support() const { return home.root() / ".local/share/Corvane"; }
    std::filesystem::path launchSocket() const { return support() / "bridge-launch.sock"; }

    // Started: the bridge and the launch socket are there.
    bool started() {
        return test::waitUntil(
            [&] {
                return std::filesystem::exists(support() / "bridge.sock") && std::filesystem::exists(launchSocket());
            },
            10s);
    }

    std::optional<PrivateDisplay::Window> shownWindow(pid_t pid) {
        for (const auto& window : gDisplay->windowsOf(pid))
            if (window.viewable && window.title == "Corvane") return window;
        return std::nullopt;
    }

    std::filesystem::path program;
    test::EnvironmentChanges environment;
};

TEST_F(CorvaneProgramTest, SettingsOpenTheMainWindowWhichRefusesToShrinkBelowItsMinimum) {
    auto app = start({"--settings"});
    std::optional<PrivateDisplay::Window> window;
    ASSERT_TRUE(test::waitUntil([&] { return (window = shownWindow(app.pid())).has_value(); }, 30s));
    EXPECT_EQ(window->width, 940);
    EXPECT_GE(window->height, 620);  // the content and the menu bar above it
    int menuBar = window->height - 620;

    ASSERT_TRUE(gDisplay->requestSize(window->id, 300, 200));
    window = shownWindow(app.pid());
    ASSERT_TRUE(window);
    EXPECT_GE(window->width, 816);
    EXPECT_GE(window->height, 520 + menuBar);

    // The environment variable does the same.
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10s), 0);
    environment["CORVANE_OPEN_SETTINGS"] = "";
    auto again = start();
    EXPECT_TRUE(test::waitUntil([&] { return shownWindow(again.pid()).has_value(); }, 10s));
}

TEST_F(CorvaneProgramTest, SettingsOpenTheWindowCentredALittleHighOnTheIslandsScreen) {
    // The program places its window in the work area it reads at start: that is awaited until the
    // tray host's strut is in the one the window manager publishes.
    std::optional<PrivateDisplay::Area> area;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            area = gDisplay->workArea();
            return area && area->y > 0;
        },
        30s))
        << "the tray host reserves the top";
    auto app = start({"--settings"});
    std::optional<PrivateDisplay::Window> window;
    ASSERT_TRUE(test::waitUntil([&] { return (window = shownWindow(app.pid())).has_value(); }, 30s));
    // The frame's outer corner, where the window was placed, from the client area and the frame:
    // read once the window manager has framed the window and it has stopped moving.
    int left = 0, top = 0;
    std::string extents;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            extents = gDisplay->xprop(window->id, "_NET_FRAME_EXTENTS");
            const auto before = window;
            window = shownWindow(app.pid());
            return std::sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %*d, %d", &left, &top) == 2 &&
                   window && before && window->x == before->x && window->y == before->y &&
                   window->width == before->width && window->height == before->height;
        },
        10s))
        << extents;

    // The work area as the window manager publishes it, which is what the program reads at start.
    const QRect visible(int(area->x), int(area->y), int(area->width), int(area->height));
    const double width = window->width, height = window->height;
    const double x = visible.left() + visible.width() / 2.0 - width / 2;
    const double y =
        visible.top() + std::min(std::max(0.0, 0.42 * visible.height() - height / 2), visible.height() - height);
    EXPECT_NEAR(window->x - left, x, 1);
    EXPECT_NEAR(window->y - top, y, 1);
}

TEST_F(CorvaneProgramTest, SecondLaunchBringsTheFirstForwardAndEnds) {
    auto first = start();
    ASSERT_TRUE(started());
    EXPECT_FALSE(shownWindow(first.pid()));
    auto second = start();
    EXPECT_EQ(second.wait(10s), 0);
    EXPECT_TRUE(test::waitUntil([&] { return shownWindow(first.pid()).has_value(); }, 5s));
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(gDisplay->windowsOf(second.pid()).empty());
}

TEST_F(CorvaneProgramTest, SecondLaunchWithALinkHandsItOverAndEnds) {
    auto first = start();
    ASSERT_TRUE(started());
    auto second = start({"corvane://this-mac-is-mine?mark=abc"});
    EXPECT_EQ(second.wait(10s), 0);  // 0 only once the first took the link
    EXPECT_TRUE(first.running());
    // A link is no reopen: the window stays closed. The first takes the next launch only once it
    // has dealt with the one before (on its main thread, right after saying ok); what that made of
    // the display is there once the window manager caught up.
    auto third = start({"corvane://this-mac-is-mine?mark=def"});
    EXPECT_EQ(third.wait(10s), 0);
    ASSERT_TRUE(gDisplay->windowManagerCaughtUp());
    EXPECT_FALSE(shownWindow(first.pid()));
}

TEST_F(CorvaneProgramTest, SecondLaunchThatCannotHandOverSaysSo) {
    auto first = start();
    ASSERT_TRUE(started());
    first.signal(SIGSTOP);  // the first holds its lock but answers nobody
    auto second = start();
    EXPECT_EQ(second.wait(10s), 1);
    first.signal(SIGCONT);
}

TEST_F(CorvaneProgramTest, TerminationSavesAfterSigterm) {
    auto app = start();
    ASSERT_TRUE(started());
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10s), 0);
    EXPECT_TRUE(std::filesystem::exists(support() / "sessions.json"));
    EXPECT_TRUE(std::filesystem::exists(support() / "gates.json"));
    EXPECT_FALSE(std::filesystem::exists(launchSocket()));
}

TEST_F(CorvaneProgramTest, TerminationSavesAfterQuit) {
    auto app = start({"--settings"});
    std::optional<PrivateDisplay::Window> window;
    ASSERT_TRUE(test::waitUntil([&] { return (window = shownWindow(app.pid())).has_value(); }, 30s));
    ASSERT_TRUE(gDisplay->sendCtrlKey(window->id, "q"));
    EXPECT_EQ(app.wait(10s), 0);
    EXPECT_TRUE(std::filesystem::exists(support() / "sessions.json"));
    EXPECT_TRUE(std::filesystem::exists(support() / "gates.json"));
}

TEST_F(CorvaneProgramTest, LaunchRefreshesADifferingStagedHookAndUpgradesHooks) {
    auto staged = home.root() / ".corvane/bin/corvane-hook";
    test::writeFile(staged, "#!/bin/sh\n# an older build\n");
    // Claude Code's hooks as an older build left them: six of the eight events.
    nlohmann::json hooks = nlohmann::json::object();
    std::string invocation = ClaudeHookInstaller::invocation(staged.string());
    for (const auto& managed : ClaudeHookInstaller::managedEvents)
        if (managed.name != "SessionEnd" && managed.name != "Notification")
            hooks[std::string(managed.name)] = nlohmann::json::array({ClaudeHookInstaller::entry(managed, invocation)});
    std::string settings = writeJson(nlohmann::json{{"hooks", hooks}}, kPrettySorted);
    test::writeFile(home.root() / ".claude/settings.json", settings);

    auto app = start();
    ASSERT_TRUE(started());
    EXPECT_EQ(test::readFile(staged), test::readFile(test::buildBin() / "corvane-hook"));
    std::string upgraded = test::readFile(home.root() / ".claude/settings.json");
    EXPECT_NE(upgraded.find("\"SessionEnd\""), std::string::npos);
    EXPECT_NE(upgraded.find("\"Notification\""), std::string::npos);
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10s), 0);
}

TEST_F(CorvaneProgramTest, LaunchStagesNoHookWhenNoneIsStaged) {
    auto app = start();
    ASSERT_TRUE(started());
    EXPECT_FALSE(std::filesystem::exists(home.root() / ".corvane/bin/corvane-hook"));
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10s), 0);
}

// The island trace: on with the debug variable (an empty value counts) or the defaults key.
TEST_F(CorvaneProgramTest, DebugVariableWritesTheIslandTraceOwnerOnly) {
    environment["CORVANE_DEBUG"] = "";
    auto app = start();
    ASSERT_TRUE(started());
    const auto trace = support() / "hover.log";
    ASSERT_TRUE(std::filesystem::exists(trace));
    EXPECT_EQ(test::modeOf(trace), 0600u);
    EXPECT_EQ(test::modeOf(support()), 0700u);
    std::istringstream lines(test::readFile(trace));
    std::string line;
    bool cursorLine = false;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(test::isTraceLine(line));
        // The seconds are padded with blanks; the text follows the two blanks after them.
        const std::string stamped = line.substr(line.find_first_not_of(' '));
        const std::size_t gap = stamped.find("  ");
        if (gap != std::string::npos && stamped.substr(gap + 2) == "background cursor enabled") cursorLine = true;
    }
    EXPECT_TRUE(cursorLine);
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10s), 0);
}

TEST_F(CorvaneProgramTest, TraceIsOffWithoutTheVariableOrTheKeyAndOnWithTheKey) {
    environment.erase("CORVANE_DEBUG");
    auto quiet = start();
    ASSERT_TRUE(started());
    EXPECT_FALSE(std::filesystem::exists(support() / "hover.log"));
    quiet.signal(SIGTERM);
    ASSERT_EQ(quiet.wait(10s), 0);

    {
        DefaultsStore defaults{home.root() / ".config/Corvane/defaults.json"};
        defaults.set("HoverTrace", true);
    }
    auto traced = start();
    ASSERT_TRUE(started());
    EXPECT_TRUE(test::waitUntil([&] { return std::filesystem::exists(support() / "hover.log"); }, 5s));
    traced.signal(SIGTERM);
    EXPECT_EQ(traced.wait(10s), 0);
}

}  // namespace
}  // namespace corvane
