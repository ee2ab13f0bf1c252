// The island's readers of the desktop on a private X display with the island's test desktop:
// Xvfb 1920x1080, openbox and tint2 as a 24-px top panel holding the system tray.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <regex>

#include "CorvaneApp/IslandModel/BackgroundCursor.hpp"
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/TopPanelRoomReader.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::PrivateDisplay;
using test::waitUntil;

class IslandModelX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PrivateDisplay::Options options;
        options.screen = "1920x1080x24";
        options.topPanel = true;
        display = test::SharedDisplay::open(options);
    }
    static void TearDownTestSuite() { test::SharedDisplay::close(display); }
    void SetUp() override {
        if (const auto why = test::SharedDisplay::failure(display); !why.empty()) FAIL() << why;
    }

    static PrivateDisplay* display;
    test::TemporaryHome home;
};

PrivateDisplay* IslandModelX11Test::display = nullptr;

TEST_F(IslandModelX11Test, TheBackgroundCursorIsGrantedOnAnXConnection) {
    EXPECT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    EXPECT_TRUE(BackgroundCursor::enable());
}

TEST_F(IslandModelX11Test, TrailingBudgetReachesCorvanesTrayIcon) {
    auto windows = WindowSystem::forDisplay(display->name());
    auto layer = PanelWindowLayer::forDisplay(display->name(), *windows);
    DefaultsStore defaults(home.root() / "defaults.json");
    IslandDisplayPolicy policy(defaults, nullptr);

    QPixmap picture(16, 16);
    picture.fill(Qt::darkCyan);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.show();
    std::vector<unsigned long> icons;
    ASSERT_TRUE(waitUntil(
        [&] {
            icons = display->trayIcons();
            return icons.size() == 1;
        },
        std::chrono::seconds(10)))
        << icons.size() << " tray icons";
    const std::string info = display->run("xwininfo", {"-id", std::to_string(icons.front())});
    std::smatch left;
    ASSERT_TRUE(std::regex_search(info, left, std::regex("Absolute upper-left X: +(-?[0-9]+)"))) << info;
    const double iconLeft = std::stod(left[1]);
    ASSERT_GT(iconLeft, 1052.5 + 16) << "tint2 keeps its tray at the right end";

    auto reader = TopPanelRoomReader::forDesktop(policy, *layer);
    EXPECT_EQ(reader.trailingBudget(Date::now()), iconLeft - 1052.5 - 16);

    // The tray read again while nothing came or went asks only the window that held the icon, and
    // finds it where it was; an icon that comes, and one that goes, are still seen.
    const auto placed = [&](std::size_t count) {
        return waitUntil(
            [&] {
                const auto items = layer->statusItems();
                return items && items->size() == count;
            },
            std::chrono::seconds(10));
    };
    const auto first = layer->statusItems();
    const auto again = layer->statusItems();
    ASSERT_TRUE(first && again && first->size() == 1 && again->size() == 1);
    EXPECT_EQ(again->front().x, first->front().x);
    EXPECT_EQ(again->front().width, first->front().width);
    EXPECT_EQ(first->front().x, iconLeft);
    {
        QSystemTrayIcon second{QIcon(picture)};
        second.show();
        EXPECT_TRUE(placed(2)) << "a second icon";
        second.hide();
        EXPECT_TRUE(placed(1)) << "the second icon gone";
    }

    // tint2 without its system tray: no tray host, so nothing can be measured.
    ASSERT_TRUE(display->startTopPanel(24, false)) << display->why();
    ASSERT_TRUE(waitUntil([&] { return !layer->statusItems(); }, std::chrono::seconds(10)));
    auto afresh = TopPanelRoomReader::forDesktop(policy, *layer);
    EXPECT_EQ(afresh.trailingBudget(Date::now()), std::nullopt);
}

}  // namespace
}  // namespace corvane
