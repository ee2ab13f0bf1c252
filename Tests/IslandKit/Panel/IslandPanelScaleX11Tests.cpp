// The presenter at a device pixel ratio of 2 on the island's test desktop: its window, the part of
// it that shows and the part that takes clicks are sized in device pixels from the logical drawing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <cstdlib>

#include "IslandKit/Panel/IslandPanel.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/Panel/ManualPanelTimers.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

class IslandPanelAtScaleTwo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Read once, when the application is made.
        ::setenv("QT_SCALE_FACTOR", "2", 1);
        display = SharedDisplay::open(DisplayEnvironment::islandDesktop());
    }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        windows = WindowSystem::forDisplay(display->name());
        layer = PanelWindowLayer::forDisplay(display->name(), *windows);
        auto owned = std::make_unique<test::ManualPanelTimers>();
        timers = owned.get();
        presenter = std::make_unique<IslandPanel>(
            PanelHoverBehavior(), PanelStyle::notch(15, 20), new QLabel(QStringLiteral("expanded")),
            new QLabel(QStringLiteral("L")), new QLabel(QStringLiteral("R")), std::move(owned), layer.get());
    }
    void TearDown() override {
        presenter.reset();
        QCoreApplication::processEvents();
    }

    static PanelScreen primary() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return {screen->name().toStdString(), screen->geometry(), screen->availableGeometry(), {}, {}};
    }

    std::optional<QImage> screenshot() {
        const auto path = folder.path() / "root.png";
        if (!display->screenshot(path)) return std::nullopt;
        QImage shot(QString::fromStdString(path.string()));
        if (shot.isNull()) return std::nullopt;
        return shot;
    }

    static PrivateDisplay* display;
    TemporaryFolder folder;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<PanelWindowLayer> layer;
    test::ManualPanelTimers* timers = nullptr;
    std::unique_ptr<IslandPanel> presenter;
};

PrivateDisplay* IslandPanelAtScaleTwo::display = nullptr;

TEST_F(IslandPanelAtScaleTwo, TheWindowAndTheShownIslandAreTwiceTheLogicalSize) {
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2);
    presenter->expand(primary());
    timers->advance(1);
    PanelWindow* window = presenter->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->windowHandle()->isExposed(); }));

    // The window manager places the window after its map: wait for the move to be heard back.
    const QRect logical = PanelOverlay::windowFrame(primary().frame);
    std::optional<PrivateDisplay::Window> described;
    EXPECT_TRUE(waitUntil([&] {
        described = display->describe(window->winId());
        return described && described->x == 2 * logical.x() && described->width == 2 * logical.width() &&
               described->height == 2 * logical.height();
    })) << "logical "
        << logical.x() << "," << logical.width() << "x" << logical.height() << ", device "
        << (described ? std::to_string(described->x) + "," + std::to_string(described->width) + "x" +
                            std::to_string(described->height)
                      : "none");
    ASSERT_TRUE(described);

    // Without a compositor only the outline shows: its far corner is the island's black, the root
    // shows beside it. An outline handed over in logical pixels would show only its top-left quarter.
    const QRect outline = window->outline();
    ASSERT_FALSE(outline.isEmpty());
    const QPoint inside(described->x + 2 * (outline.right() - 20), described->y + 2 * (outline.bottom() - 20));
    const QPoint beside(described->x + 2 * (outline.right() + 20), described->y + 2 * (outline.bottom() - 20));
    std::optional<QImage> shot;
    EXPECT_TRUE(waitUntil([&] {
        shot = screenshot();
        return shot && shot->pixelColor(inside) == QColor(Qt::black) &&
               shot->pixelColor(beside) == QColor(QStringLiteral("#3a6ea5"));
    })) << "inside "
        << (shot ? shot->pixelColor(inside).name().toStdString() : "no picture") << ", beside "
        << (shot ? shot->pixelColor(beside).name().toStdString() : "no picture");
}

}  // namespace
