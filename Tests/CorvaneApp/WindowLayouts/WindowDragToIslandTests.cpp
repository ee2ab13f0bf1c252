// Watching a window dragged up to the island, over a fake desktop and a fake mover with the time
// in the test's hand: the island looks at the window when the press comes and again once the
// pointer rests.
#include <gtest/gtest.h>

#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/WindowLayouts/WindowDragToIsland.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "FakeWindowMover.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;

namespace {

class FakeDesktop final : public DesktopPointer {
public:
    QPoint position() const override { return at; }
    bool leftButtonDown() const override { return down; }
    long long dragChangeCount() const override { return 0; }
    std::vector<std::string> dragTypes() override { return {}; }
    std::string dragUriList() override { return {}; }
    std::optional<Window> frontWindow() override { return std::nullopt; }
    std::vector<Window> windowList() override { return {}; }

    void press() {
        down = true;
        emit leftPressed();
    }
    void dragTo(QPoint point) {
        at = point;
        emit leftDragged();
    }

    QPoint at;
    bool down = false;
};

class WindowDragToIslandTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        // The first screen in desktop coordinates, and in the screen space the mover speaks.
        const LayoutPoint corner = WindowMover::screenPoint(QPoint(0, 0));
        screen = {{0, 0, 1000, corner.y}, {0, 0, 1000, corner.y - 24}};
        mover.add(1, frameAt(100, 200));
        drag = std::make_unique<WindowDragToIsland>(
            WindowDragToIsland::Services{.model = &model,
                                         .desktop = &desktop,
                                         .islandScreen =
                                             [this] {
                                                 return WindowDragToIsland::IslandScreen{screen, 24};
                                             },
                                         .now = [this] { return now; },
                                         .reduceMotion = [] { return false; }});
        drag->start();
    }

    // xlogo's 400 × 300 frame with its top left corner at (x, y) on the desktop.
    static LayoutRect frameAt(int x, int y) {
        const LayoutPoint top = WindowMover::screenPoint(QPoint(x, y));
        return {double(x), top.y - 300, 400, 300};
    }

    DefaultsStore store{home.root() / "defaults.json"};
    test::FakeWindowMover mover;
    WindowLayoutModel model{store, mover, nullptr};
    FakeDesktop desktop;
    LayoutScreen screen;
    double now = 100;
    std::unique_ptr<WindowDragToIsland> drag;
};

}  // namespace

TEST_F(WindowDragToIslandTest, AWindowCarriedToTheIslandAndHeldThereOpensTheStrip) {
    // Pressed on the title bar, 10 px below the frame's top.
    desktop.at = QPoint(300, 210);
    desktop.press();
    // The desktop's first report of motion comes with the window already carried up to the top of
    // the work area and the pointer over the island, sooner than the island looks twice.
    now += 0.02;
    mover.windows[1].frame = frameAt(300, 24);
    desktop.dragTo(QPoint(500, 10));
    EXPECT_FALSE(drag->drag().isMovingWindow);
    // Then the pointer rests: no more motion, only time.
    now += 1;
    EXPECT_TRUE(test::waitUntil([&] { return drag->picker().has_value(); }, std::chrono::seconds(2)));
    EXPECT_TRUE(drag->drag().isMovingWindow);
}
