// A window's frame kept inside the screen's available area.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "IslandKit/Views/WindowFit.hpp"
#include "Support/Services/Application.hpp"

using namespace corvane;

namespace {

// One row of the table: frame is moved or shrunk into available and must come out as fitted. For
// "off the right and bottom" the area ends at x 800 and y 24 + 576 = 600, so a 400×300 frame lands
// at 800 − 400 = 400 and 600 − 300 = 300. An empty area leaves the frame as it was.
struct FitCase {
    const char* what;
    QRect frame;
    QRect available;
    QRect fitted;
};

class WindowFitInside : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitInside, KeepsTheFrameInTheArea) {
    const FitCase& c = GetParam();
    EXPECT_EQ(WindowFit::inside(c.frame, c.available), c.fitted) << c.what;
}

// 800×600 with a 24-high top panel: the settings window of 940×639 opened at (−69, −19).
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFitInside,
    ::testing::Values(FitCase{"fits already", {100, 100, 400, 300}, {0, 24, 800, 576}, {100, 100, 400, 300}},
                      FitCase{"larger both ways", {-69, -19, 940, 659}, {0, 24, 800, 576}, {0, 24, 800, 576}},
                      FitCase{
                          "off the right and bottom", {600, 500, 400, 300}, {0, 24, 800, 576}, {400, 300, 400, 300}},
                      FitCase{"under the top panel", {50, 0, 400, 300}, {0, 24, 800, 576}, {50, 24, 400, 300}},
                      FitCase{"a second screen", {3000, 50, 1200, 900}, {1920, 0, 1280, 1024}, {2000, 50, 1200, 900}},
                      FitCase{"no area known", {-5, -5, 10, 10}, {}, {-5, -5, 10, 10}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A window with a minimum larger than the area gives way to it and lies wholly inside it.
TEST(WindowFit, AWindowLargerThanTheScreenShrinksBelowItsMinimum) {
    test::ensureApplication();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // The minimum exceeds the area by 200 each way, so a fit that respected it could not succeed.
    window.setMinimumSize(available.size() + QSize(200, 200));
    window.setGeometry(available.x() - 50, available.y() - 40, available.width() + 300, available.height() + 300);
    // The margins are left, top, right, bottom: a title bar of 24 above the content. geometry()
    // leaves it out, so the frame is rebuilt by adding the same margins.
    WindowFit::fit(&window, {0, 24, 0, 0});
    const QRect frame = window.geometry().marginsAdded({0, 24, 0, 0});
    EXPECT_TRUE(available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(frame.size(), available.size());
    // The content may take only what the title bar leaves, so the minimum height has to drop as
    // well, or it would hold the window at its old size.
    EXPECT_LE(window.minimumHeight(), available.height() - 24);
}

}  // namespace
