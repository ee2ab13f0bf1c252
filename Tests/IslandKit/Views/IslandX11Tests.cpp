// The island as the desktop shows it: Xvfb 1920x1080 with openbox, tint2 as a 24-px top panel and
// a solid root colour; the presenter configured as the island configures it (style auto, the
// shadow boosted on hover, the cutout answered with 185 × 24) over solid-colour contents.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <map>

#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Views/IslandContentView.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Panel/ManualPanelTimers.hpp"
#include "Support/Pictures/IslandPicture.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Terminals/TestTerminal.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

const QColor kRoot(0x3a, 0x6e, 0xa5);
const QColor kLeading(0x40, 0xc0, 0x40);
const QColor kTrailing(0x40, 0x80, 0xe0);
const QColor kExpanded(0xe0, 0x40, 0x40);

bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
bool dark(const QColor& c) { return c.red() < 24 && c.green() < 24 && c.blue() < 24; }

// The first and last x of a row whose pixels pass `test`, within [from, to).
std::pair<int, int> run(const QImage& shot, int y, int from, int to, const std::function<bool(QColor)>& test) {
    int first = -1, last = -1;
    for (int x = from; x < to; ++x) {
        if (!test(shot.pixelColor(x, y))) continue;
        if (first < 0) first = x;
        last = x;
    }
    return {first, last};
}

class IslandX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        usePinnedFonts();
        PrivateDisplay::Options options = DisplayEnvironment::islandDesktop();
        options.rootColour = kRoot.name().toStdString();
        display = SharedDisplay::open(options);
    }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        windows = WindowSystem::forDisplay(display->name());
        layer = PanelWindowLayer::forDisplay(display->name(), *windows);
        display->run("xdotool", {"mousemove", "100", "900"});
    }
    void TearDown() override {
        presenter.reset();
        QCoreApplication::processEvents();
    }

    void makePresenter(bool cutout) {
        auto owned = std::make_unique<test::ManualPanelTimers>();
        timers = owned.get();
        presenter = std::make_unique<IslandPanel>(PanelHoverBehavior::increaseShadow(), PanelStyle::automatic(),
                                                  solidWidget(kExpanded, {400, 200}), solidWidget(kLeading, {60, 12}),
                                                  solidWidget(kTrailing, {20, 12}), std::move(owned), layer.get());
        IslandContentView::install(*presenter);
        if (cutout)
            presenter->notchlessCutout = [](const PanelScreen&) { return std::optional<QSizeF>(QSizeF(185, 24)); };
        presenter->onCompactGeometry = [this](double leading, double trailing) {
            reports.emplace_back(leading, trailing);
        };
    }

    static PanelScreen primary() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return {screen->name().toStdString(), screen->geometry(), screen->availableGeometry(), {}, {}};
    }

    IslandContentView* root() const {
        return presenter->window() ? presenter->window()->findChild<IslandContentView*>() : nullptr;
    }

    // Lets the presenter's waits pass and every motion of the drawing come to rest.
    void settle() {
        timers->advance(1);
        ASSERT_TRUE(waitUntil([&] { return presenter->window() && presenter->window()->windowHandle()->isExposed(); }));
        ASSERT_TRUE(waitUntil([&] {
            for (auto* animation : root()->findChildren<QAbstractAnimation*>())
                if (animation->state() == QAbstractAnimation::Running) return false;
            return true;
        }));
    }

    // A screenshot once `ready` holds for it (the X server draws a little after us), or the last one.
    // With `steady`, also only once the screen has stopped changing: on a busy machine the first
    // shot that passes `ready` may still hold an earlier frame elsewhere.
    QImage shotWhen(const std::function<bool(const QImage&)>& ready, bool steady = false) {
        TemporaryFolder folder;
        QImage shot, previous;
        waitUntil([&] {
            if (!display->screenshot(folder.path() / "root.png")) return false;
            previous = shot;
            shot = QImage(QString::fromStdString((folder.path() / "root.png").string()))
                       .convertToFormat(QImage::Format_RGB32);
            return !shot.isNull() && ready(shot) && (!steady || shot == previous);
        });
        return shot;
    }

    std::optional<WindowSystem::WindowId> terminal(const std::string& title, const std::string& geometry,
                                                   std::optional<ChildProcess>& process) {
        process.emplace();
        return startTerminal(*process, {display->name(), title, geometry, 120}, *windows);
    }

    static PrivateDisplay* display;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<PanelWindowLayer> layer;
    test::ManualPanelTimers* timers = nullptr;
    std::unique_ptr<IslandPanel> presenter;
    std::vector<std::pair<double, double>> reports;
};

PrivateDisplay* IslandX11Test::display = nullptr;

TEST_F(IslandX11Test, CompactSidesKeepTheStandInCentred) {
    makePresenter(true);
    presenter->compact(primary());
    settle();
    EXPECT_EQ(presenter->notchSize(), QSizeF(185, 24));
    // tint2 draws black where its panel is transparent (no compositor): once the island stands,
    // the panel goes so that the black island shows against the root colour.
    display->stopTopPanel();
    struct PanelBack {
        PrivateDisplay* display;
        ~PanelBack() { display->startTopPanel(); }
    } panelBack{display};
    const QImage shot = shotWhen([](const QImage& s) { return dark(s.pixelColor(940, 12)); });
    shot.save(QString::fromStdString(::testing::TempDir() + "island-x11-compact.png"));

    // 293 wide at its top, 281 between its straight sides (less the half-point inset on each), centred
    // 20 px left of the screen's centre, 24 px tall from y = 0.
    // Between the top flare and the bottom corners (rows 6 to 10) the sides are straight.
    const auto body = run(shot, 8, 700, 1200, dark);
    EXPECT_NEAR(body.second - body.first + 1, 280, 1);
    EXPECT_NEAR((body.first + body.second + 1) / 2.0, 940, 1);
    // The top row: the flare runs out to the outline's edges at 793.5 and 1086.5.
    const auto top = run(shot, 0, 700, 1200, [](QColor c) { return !near(c, kRoot, 8); });
    EXPECT_GE(top.first, 793);
    EXPECT_LE(top.first, 797);
    EXPECT_GE(top.second, 1082);
    EXPECT_LE(top.second, 1086);
    EXPECT_TRUE(dark(shot.pixelColor(900, 0)));
    EXPECT_TRUE(dark(shot.pixelColor(900, 23)));
    EXPECT_TRUE(near(shot.pixelColor(900, 25), kRoot, 6)) << shot.pixelColor(900, 25).name().toStdString();

    // The leading content ends at 868 and the trailing one begins at 1053: the gap is the stand-in,
    // centred on 960.
    const auto green = run(shot, 10, 700, 1200, [](QColor c) { return near(c, kLeading, 8); });
    const auto blue = run(shot, 10, 700, 1200, [](QColor c) { return near(c, kTrailing, 8); });
    EXPECT_NEAR(green.second + 1, 868, 1);
    EXPECT_NEAR(blue.first, 1053, 1);
    EXPECT_NEAR((green.second + 1 + blue.first) / 2.0, 960, 1);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(68.0, 28.0));
    // Rendering again with nothing changed reports nothing.
    presenter->compactLeadingContent()->updateGeometry();
    presenter->compactTrailingContent()->updateGeometry();
    root()->update();
    settle();
    EXPECT_EQ(reports.size(), 1u);

    // The leading side switched off: its slot goes at once, the island moves 14 px right of the
    // centre, and no width is reported.
    presenter->setDisableCompactLeading(true);
    EXPECT_TRUE(presenter->compactLeadingContent()->isHidden());
    settle();
    const QImage after = shotWhen([](const QImage& s) { return !dark(s.pixelColor(860, 20)); });
    const auto shifted = run(after, 8, 700, 1200, dark);
    EXPECT_NEAR((shifted.first + shifted.second + 1) / 2.0, 974, 1);
    EXPECT_NEAR(shifted.second - shifted.first + 1, 212, 1);
    EXPECT_EQ(run(after, 10, 700, 1200, [](QColor c) { return near(c, kLeading, 8); }).first, -1);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(IslandX11Test, ExpandedShapeTakesClicksOnlyWhereItIsDrawn) {
    if (!haveProgram("xterm")) FAIL() << "xterm is not installed (scripts/bootstrap installs it)";
    std::optional<ChildProcess> belowProcess, otherProcess;
    const auto below = terminal("below", "130x45+500+24", belowProcess);
    const auto other = terminal("other", "20x5+1500+800", otherProcess);
    ASSERT_TRUE(below && other);

    makePresenter(true);
    presenter->expand(primary());
    settle();
    // The top panel is black where it is transparent: it goes while the shape is measured.
    display->stopTopPanel();
    // Steady: the panel that goes changes the screen under the island while the shot is taken.
    QImage shot = shotWhen([](const QImage& s) { return near(s.pixelColor(960, 100), kExpanded, 8); }, /*steady=*/true);
    shot.save(QString::fromStdString(::testing::TempDir() + "island-x11-expanded.png"));
    ASSERT_TRUE(display->startTopPanel());

    // 460 × 239: 430 between the straight sides (the content and its bands), less the inset.
    const auto body = run(shot, 120, 600, 1320, [](QColor c) { return dark(c) || near(c, kExpanded, 8); });
    EXPECT_NEAR(body.second - body.first + 1, 429, 2);
    EXPECT_NEAR((body.first + body.second + 1) / 2.0, 960, 1);
    // The top row runs out to the outline's edges at 730.5 and 1189.5.
    const auto top = run(shot, 0, 600, 1320, [](QColor c) { return !near(c, kRoot, 8); });
    EXPECT_GE(top.first, 730);
    EXPECT_LE(top.first, 736);
    EXPECT_GE(top.second, 1184);
    EXPECT_LE(top.second, 1189);
    EXPECT_TRUE(dark(shot.pixelColor(960, 23)));
    EXPECT_TRUE(near(shot.pixelColor(960, 24), kExpanded, 8)) << "the content starts 24 px below the top";
    EXPECT_TRUE(near(shot.pixelColor(960, 223), kExpanded, 8));
    EXPECT_TRUE(dark(shot.pixelColor(800, 238)));
    EXPECT_FALSE(dark(shot.pixelColor(800, 240)));
    // Radii 15 (top, flaring out) and 20 (bottom).
    EXPECT_TRUE(dark(shot.pixelColor(738, 0)));
    EXPECT_FALSE(dark(shot.pixelColor(738, 10)));
    EXPECT_FALSE(dark(shot.pixelColor(747, 238)));
    EXPECT_TRUE(dark(shot.pixelColor(768, 238)));
    EXPECT_TRUE(dark(shot.pixelColor(747, 220)));

    windows->activate(*other);
    ASSERT_TRUE(waitUntil([&] { return layer->activeWindow() == other; }));
    display->run("xdotool", {"mousemove", "960", "120", "click", "1"});
    // xdotool ends once the server has taken its click; the window manager, which focuses the
    // window a click reaches, has dealt with it once it caught up.
    ASSERT_TRUE(display->windowManagerCaughtUp());
    ASSERT_TRUE(handlePostedEvents());
    ASSERT_TRUE(syncApplicationDisplay());
    ASSERT_TRUE(display->windowManagerCaughtUp());
    EXPECT_EQ(layer->activeWindow(), other) << "a click inside the shape went through";
    display->run("xdotool", {"mousemove", "960", "300", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == below; })) << "a click below the shape was kept";

    presenter->compact(primary());
    settle();
    windows->activate(*other);
    ASSERT_TRUE(waitUntil([&] { return layer->activeWindow() == other; }));
    display->run("xdotool", {"mousemove", "960", "30", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return layer->activeWindow() == below; })) << "a click below the compact face was kept";
}

TEST_F(IslandX11Test, FloatingCardHangsBelowThePanelOnlyWhileExpanded) {
    makePresenter(false);
    presenter->expand(primary());
    settle();
    EXPECT_FALSE(root()->style().isNotch());
    const QImage shot =
        shotWhen([](const QImage& s) { return near(s.pixelColor(960, 100), kExpanded, 8); }, /*steady=*/true);
    shot.save(QString::fromStdString(::testing::TempDir() + "island-x11-floating.png"));
    // The 24-px panel, the 20-pt margin, then the border.
    EXPECT_TRUE(near(shot.pixelColor(960, 43), kRoot, 4)) << shot.pixelColor(960, 43).name().toStdString();
    EXPECT_FALSE(near(shot.pixelColor(960, 44), kRoot, 20));
    // The fill and the border (the quaternary foreground over it) of the desktop's scheme.
    const bool darkScheme = Theme::colorScheme(presenter->window()) == ColorScheme::dark;
    const QColor fill = darkScheme ? QColor(30, 30, 32) : QColor(246, 246, 247);
    const QColor border = darkScheme ? QColor(71, 71, 72) : QColor(202, 202, 203);
    EXPECT_TRUE(near(shot.pixelColor(960, 44), border, 4)) << shot.pixelColor(960, 44).name().toStdString();
    EXPECT_TRUE(near(shot.pixelColor(960, 50), fill, 4)) << shot.pixelColor(960, 50).name().toStdString();

    // Compact has no floating face: the card goes up out of sight, as when hidden.
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            presenter->compact(primary());
        else {
            presenter->expand(primary());
            settle();
            presenter->hide();
        }
        EXPECT_EQ(presenter->state(), PanelState::hidden);
        ASSERT_TRUE(waitUntil([&] {
            for (auto* animation : root()->findChildren<QAbstractAnimation*>())
                if (animation->state() == QAbstractAnimation::Running) return false;
            return true;
        }));
        const QImage gone = shotWhen([](const QImage& s) { return near(s.pixelColor(960, 50), kRoot, 4); });
        for (int y = 24; y < 320; ++y)
            ASSERT_TRUE(near(gone.pixelColor(960, y), kRoot, 4))
                << "round " << round << " y " << y << " " << gone.pixelColor(960, y).name().toStdString();
    }
}

TEST_F(IslandX11Test, ShadowShowsWithACompositorAndDeepensOnHover) {
    ASSERT_TRUE(display->startCompositor()) << display->why();
    struct CompositorGoes {
        PrivateDisplay* display;
        ~CompositorGoes() { display->stopCompositor(); }
    } compositorGoes{display};
    makePresenter(true);
    presenter->expand(primary());
    settle();
    // xcompmgr paints its own ground where the root has no picture: compare with the ground far away.
    const auto blueAt = [](const QImage& s, int x, int y) { return s.pixelColor(x, y).blue(); };
    // The compositor paints the shadow in its own time after the island shows: the picture waits for it.
    const QImage plain = shotWhen([&](const QImage& s) {
        return near(s.pixelColor(960, 100), kExpanded, 8) && blueAt(s, 960, 245) < blueAt(s, 100, 600) - 3;
    });
    plain.save(QString::fromStdString(::testing::TempDir() + "island-x11-shadow.png"));
    const int ground = blueAt(plain, 100, 600);
    EXPECT_LT(blueAt(plain, 960, 245), ground - 3) << "6 px below the shape";

    display->run("xdotool", {"mousemove", "960", "100"});
    ASSERT_TRUE(waitUntil([&] { return presenter->isHovering(); }));
    settle();
    const QImage hovered = shotWhen([&](const QImage& s) { return blueAt(s, 960, 245) < blueAt(plain, 960, 245) - 3; });
    EXPECT_LT(blueAt(hovered, 960, 245), blueAt(plain, 960, 245) - 3) << "darker still while hovered";

    display->run("xdotool", {"mousemove", "100", "900"});
    ASSERT_TRUE(waitUntil([&] { return !presenter->isHovering(); }));
    presenter->compact(primary());
    settle();
    const QImage compact = shotWhen([](const QImage& s) { return dark(s.pixelColor(940, 12)); });
    compact.save(QString::fromStdString(::testing::TempDir() + "island-x11-compact-shadow.png"));
    EXPECT_NEAR(blueAt(compact, 940, 30), blueAt(compact, 100, 600), 1) << "no shadow until hovered";
    display->run("xdotool", {"mousemove", "940", "12"});
    ASSERT_TRUE(waitUntil([&] { return presenter->isHovering(); }));
    settle();
    const QImage shadowed =
        shotWhen([](const QImage& s) { return s.pixelColor(940, 30).blue() < s.pixelColor(100, 600).blue() - 3; });
    shadowed.save(QString::fromStdString(::testing::TempDir() + "island-x11-compact-hovered.png"));
    EXPECT_LT(blueAt(shadowed, 940, 30), blueAt(shadowed, 100, 600) - 3) << "the compact face's shadow on hover";
}

}  // namespace
