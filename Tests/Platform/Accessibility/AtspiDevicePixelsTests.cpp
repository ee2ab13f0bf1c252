// The program's places on the accessibility bus in the screen's own pixels: at a scale factor of 2
// a window, a button in it and the point asked about all meet what is on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPushButton>
#include <QWidget>
#include <cstdlib>

#include "Platform/Accessibility/AtspiDevicePixels.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Rect = test::PrivateDisplay::AccessibleRect;

TEST(AtspiDevicePixelsRules, LogicalPlacesScaleFromTheScreensOrigin) {
    struct Case {
        const char* name;
        QRect logical;
        QPoint origin;
        double ratio;
        QRect device;
    };
    const Case cases[] = {
        {"scale 1 keeps everything", {10, 20, 30, 40}, {0, 0}, 1, {10, 20, 30, 40}},
        {"scale 2 doubles place and size", {10, 20, 30, 40}, {0, 0}, 2, {20, 40, 60, 80}},
        {"a second screen scales from its own corner", {1610, 20, 30, 40}, {1600, 0}, 2, {1620, 40, 60, 80}},
        {"edges round on their own at 1.5", {1, 1, 1, 1}, {0, 0}, 1.5, {2, 2, 1, 1}},
        {"neighbours stay edge to edge at 1.5", {2, 0, 1, 1}, {0, 0}, 1.5, {3, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AtspiDevicePixels::toDevice(c.logical, c.origin, c.ratio), c.device);
    }
}

TEST(AtspiDevicePixelsRules, DevicePointsGoBackToTheLogicalPixelUnderThem) {
    struct Case {
        QPoint device;
        QPoint origin;
        double ratio;
        QPoint logical;
    };
    const Case cases[] = {
        {{20, 40}, {0, 0}, 2, {10, 20}}, {{21, 41}, {0, 0}, 2, {10, 20}}, {{1621, 41}, {1600, 0}, 2, {1610, 20}},
        {{7, 9}, {0, 0}, 1, {7, 9}},     {{7, 9}, {0, 0}, 0, {7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device.x() << "," << c.device.y() << " at " << c.ratio);
        EXPECT_EQ(AtspiDevicePixels::toLogical(c.device, c.origin, c.ratio), c.logical);
    }
}

// Qt keeps a window's place in whole logical pixels, so at scale 2 a window the window manager put
// at an odd device pixel is a half pixel off in the toolkit itself: places agree to one pixel,
// sizes exactly.
bool sameToAPixel(const std::optional<Rect>& bus, const Rect& screen) {
    return bus && std::abs(bus->x - screen.x) <= 1 && std::abs(bus->y - screen.y) <= 1 && bus->width == screen.width &&
           bus->height == screen.height;
}

class AtspiDevicePixelsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Read once, when the application starts: the whole program runs at twice the size.
        ::setenv("QT_SCALE_FACTOR", "2", 1);
        display = new test::PrivateDisplay;
        test::PrivateDisplay::Options options;
        options.accessibilityBus = true;
        if (display->start(options)) {
            test::ensureApplication(display->name(), display->sessionBus());
            AtspiDevicePixels::install();
        }
    }
    static void TearDownTestSuite() {
        test::endApplication();
        delete display;
        display = nullptr;
        ::unsetenv("QT_SCALE_FACTOR");
    }
    void SetUp() override {
        if (display->name().empty() || !display->why().empty()) FAIL() << display->why();
    }

    static inline test::PrivateDisplay* display = nullptr;
};

TEST_F(AtspiDevicePixelsTest, AWindowAndItsButtonAreWhereTheScreenShowsThem) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Places"));
    window.setAccessibleName(QStringLiteral("Places window"));
    window.resize(300, 200);
    QPushButton button(QStringLiteral("Press here"), &window);
    button.setGeometry(40, 60, 100, 30);
    window.show();

    // The X window, inside its frame, in the screen's pixels: twice the logical size.
    std::optional<test::PrivateDisplay::Window> shown;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (const auto& candidate : display->windowsOf(::getpid()))
                if (candidate.title == "Places" && candidate.viewable) shown = candidate;
            return shown.has_value();
        },
        30s));
    ASSERT_EQ(shown->width, 600);
    ASSERT_EQ(shown->height, 400);

    const Rect windowPlace{shown->x, shown->y, shown->width, shown->height};
    std::optional<Rect> windowExtents;
    const bool there = test::waitUntil(
        [&] {
            windowExtents = display->accessibleExtents("Places window", 3);
            return sameToAPixel(windowExtents, windowPlace);
        },
        30s);
    ASSERT_TRUE(windowExtents) << "no window on the bus";
    ASSERT_TRUE(there) << "the X window at " << shown->x << "," << shown->y << "; on the bus " << windowExtents->x
                       << "," << windowExtents->y << " " << windowExtents->width << "×" << windowExtents->height;
    const auto buttonExtents = display->accessibleExtents("Press here", 4);
    ASSERT_TRUE(buttonExtents) << "no button on the bus";
    EXPECT_TRUE(sameToAPixel(buttonExtents, Rect{shown->x + 80, shown->y + 120, 200, 60}))
        << buttonExtents->x << "," << buttonExtents->y << " " << buttonExtents->width << "×" << buttonExtents->height;
    // A mouse review asks about the button's middle as the screen shows it.
    EXPECT_EQ(display->accessibleNameAt("Places window", shown->x + 180, shown->y + 150, 3), "Press here");
    // Left of the button, the window itself answers: no object lies there.
    EXPECT_NE(display->accessibleNameAt("Places window", shown->x + 40, shown->y + 150, 3), "Press here");
}

}  // namespace
}  // namespace corvane
