#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptFoot.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptHeader.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptView.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptWindowController.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// Fades that move only when the test finishes them, as an animation would at its end.
struct StandInFade final : LiveTranscriptFade {
    struct Run {
        double opacity;
        QRect frame;
        bool easeOut;
        std::function<void()> done;
    };
    std::vector<Run>* runs;
    QWidget* panel = nullptr;
    explicit StandInFade(std::vector<Run>& log) : runs(&log) {}
    void run(QWidget& target, double opacity, const QRect& frame, bool easeOut, std::function<void()> done) override {
        panel = &target;
        runs->push_back({opacity, frame, easeOut, std::move(done)});
    }
};

class LiveTranscriptWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        area = QGuiApplication::primaryScreen()->availableGeometry();
    }

    std::unique_ptr<LiveTranscriptWindowController> make(LiveTranscriptActions actions = {}) {
        LiveTranscriptWindowController::Services services;
        services.islandScreen = [this] { return std::optional<QRect>(area); };
        services.reduceMotion = [this] { return reduce; };
        services.prepare = [this](QWidget&) { ++prepared; };
        services.fade = std::make_unique<StandInFade>(runs);
        services.clock = &clock;
        return std::make_unique<LiveTranscriptWindowController>(live, std::move(actions), std::move(services));
    }

    // Ends the latest fade as the animation would: at its targets, then its completion.
    void finish(LiveTranscriptWindowController& controller, size_t index) {
        auto& run = runs.at(index);
        controller.panel()->setWindowOpacity(run.opacity);
        controller.panel()->setGeometry(run.frame);
        if (run.done) run.done();
    }

    QRect target(int width) const { return {area.x() + area.width() - width, area.y(), width, area.height()}; }

    QRect area;
    bool reduce = false;
    int prepared = 0;
    std::vector<StandInFade::Run> runs;
    test::HandClock clock;
    CallNotesLive live{clock};
};

TEST_F(LiveTranscriptWindowTest, TheFirstShowMakesOneQuietPanelAtTheRightEdgeSlidingIn) {
    auto controller = make();
    EXPECT_FALSE(controller->panel());
    controller->show();
    LiveTranscriptPanel* panel = controller->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Live transcript"));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(panel->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel->minimumSize(), QSize(300, 320));
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(controller->turn(), 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].frame, target(360));
    EXPECT_EQ(runs[0].opacity, 1);
    EXPECT_TRUE(runs[0].easeOut);
    EXPECT_EQ(panel->geometry(), target(360).translated(28, 0)) << "starts 28 points to the right";
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 0);
    finish(*controller, 0);
    EXPECT_EQ(panel->geometry(), target(360));

    // Shown again while shown: no fade, no move, the same panel.
    controller->show();
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(controller->panel(), panel);
    EXPECT_EQ(panel->geometry(), target(360));
    EXPECT_EQ(prepared, 1);
}

// The panel never takes the keyboard when it shows, so another window stays the active one; the
// help of its buttons shows on hover all the same.
TEST_F(LiveTranscriptWindowTest, HelpShowsOnHoverWhileAnotherWindowIsActive) {
    live.follow(MeetingRecord{}, "/tmp/Meetings/help");
    auto controller = make();
    controller->show();
    finish(*controller, 0);
    QWidget elsewhere;
    elsewhere.setGeometry(area.x(), area.y(), 200, 200);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &elsewhere; }));
    ASSERT_FALSE(controller->panel()->isActiveWindow());

    QWidget* open = controller->view()->header()->openButton();
    ASSERT_TRUE(test::waitUntil([&] { return open->isVisible() && !open->size().isEmpty(); }));
    QTest::mouseMove(open, open->rect().center() - QPoint(1, 0));
    QTest::mouseMove(open, open->rect().center());
    ASSERT_TRUE(test::waitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Open in Calls"));
    QToolTip::hideText();
}

// Once the panel has the keyboard, Tab goes from button to button, each named for a screen
// reader and none an unnamed place, and Return presses the one it is on.
TEST_F(LiveTranscriptWindowTest, TabWalksTheNamedButtonsAndReturnPressesOne) {
    live.follow(MeetingRecord{}, "/tmp/Meetings/keys");
    int paused = 0;
    LiveTranscriptActions actions;
    actions.isPaused = [] { return false; };
    actions.pause = [&] { ++paused; };
    auto controller = make(std::move(actions));
    controller->show();
    finish(*controller, 0);
    LiveTranscriptPanel* panel = controller->panel();
    panel->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return panel->isActiveWindow(); }));

    std::vector<QString> names;
    QWidget* pause = nullptr;
    for (int step = 0; step < 12; ++step) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : panel, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now && panel->isAncestorOf(now)) << "Tab left the panel at step " << step;
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(now)) << now->metaObject()->className();
        const QString name = now->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << now->metaObject()->className();
        if (std::find(names.begin(), names.end(), name) != names.end()) break;
        names.push_back(name);
        if (name == QStringLiteral("Pause")) pause = now;
    }
    for (const char* wanted : {"Close", "Open in Calls", "Pause", "Stop"})
        EXPECT_NE(std::find(names.begin(), names.end(), QString::fromUtf8(wanted)), names.end()) << wanted;
    // The foot reads Pause, then Stop.
    const auto pauseAt = std::find(names.begin(), names.end(), QStringLiteral("Pause"));
    EXPECT_LT(pauseAt, std::find(names.begin(), names.end(), QStringLiteral("Stop")));
    ASSERT_TRUE(pause);
    pause->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pause, Qt::Key_Return);
    EXPECT_EQ(paused, 1);
}

// Opened from the keyboard, the panel takes it once it shows, and the first button of its ring
// holds the focus with the ring showing. (That a pointer's opening leaves the keyboard where it
// was needs a window manager: the X11 test checks it.)
TEST_F(LiveTranscriptWindowTest, OpenedFromTheKeyboardThePanelTakesItOnItsFirstButton) {
    live.follow(MeetingRecord{}, "/tmp/Meetings/keyboard");
    QWidget elsewhere;
    elsewhere.setGeometry(area.x(), area.y(), 200, 200);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &elsewhere; }));
    auto controller = make();
    controller->show(true);
    LiveTranscriptPanel* panel = controller->panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(test::waitUntil([&] { return panel->isActiveWindow(); }));
    QWidget* first = panel->firstStop();
    ASSERT_TRUE(first);
    ASSERT_TRUE(test::waitUntil([&] { return first->hasFocus(); }));
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Close"));
    EXPECT_TRUE(FocusRing::shows(first)) << "the ring shows where the keys are";
    // From there Tab walks the panel's own ring.
    QTest::keyClick(first, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_TRUE(next && panel->isAncestorOf(next));
    EXPECT_NE(next, first);

    // Opened again from the keyboard while it has it: the button the keys were on keeps them.
    controller->show(true);
    QWidget* on = QApplication::focusWidget();
    bool done = false;
    QTimer::singleShot(0, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(QApplication::focusWidget(), on);
}

// Asked to close by the window manager (Alt+F4), the panel fades out as its Close button does and
// stays made for the next opening.
TEST_F(LiveTranscriptWindowTest, AWindowManagerCloseFadesThePanelOutAndKeepsIt) {
    auto controller = make();
    controller->show();
    finish(*controller, 0);
    QPointer<LiveTranscriptPanel> panel = controller->panel();
    EXPECT_FALSE(panel->close()) << "the close is refused and turned into the fade";
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].opacity, 0);
    EXPECT_TRUE(controller->closing());
    finish(*controller, 1);
    EXPECT_FALSE(panel->isVisible());
    controller->show();
    EXPECT_EQ(controller->panel(), panel.data());
    EXPECT_TRUE(panel->isVisible());
}

// A quit closes every window first and stops where one refuses: the shown panel lets it through.
TEST_F(LiveTranscriptWindowTest, AQuitWithThePanelShownEndsTheApplication) {
    auto controller = make();
    controller->show();
    finish(*controller, 0);
    ASSERT_TRUE(controller->panel()->isVisible());
    // Should the quit be refused, the loop is ended otherwise, with another code.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// Pause pressed from the keyboard turns into Resume with the keyboard on it, not past it.
TEST_F(LiveTranscriptWindowTest, TheFootsNewButtonTakesTheKeyboardOfTheOneItReplaces) {
    QWidget window;
    auto* foot = new LiveTranscriptFoot(false, LiveTranscriptActions{}, &window);
    // Somewhere else the focus could go.
    auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"), &window);
    elsewhere->move(0, LiveTranscriptFoot::height);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    foot->pauseOrResume()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(foot->pauseOrResume()->hasFocus());
    foot->setFoot(true, LiveTranscriptActions{});
    EXPECT_EQ(foot->pauseOrResume()->accessibleName(), QStringLiteral("Resume"));
    EXPECT_TRUE(foot->pauseOrResume()->hasFocus());
}

TEST_F(LiveTranscriptWindowTest, ALateFadeOutNeverTakesAwayAPanelShownAgain) {
    auto controller = make();
    controller->show();
    finish(*controller, 0);
    controller->close();
    EXPECT_TRUE(controller->closing());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].opacity, 0);
    EXPECT_FALSE(runs[1].easeOut);
    EXPECT_EQ(runs[1].frame, target(360).translated(28, 0));
    controller->close();
    EXPECT_EQ(runs.size(), 2u) << "a second close during the fade-out does nothing";

    controller->show();  // within the fade-out
    EXPECT_FALSE(controller->closing());
    ASSERT_EQ(runs.size(), 3u) << "fades in again from where it is";
    finish(*controller, 1);  // the old fade-out completes late
    EXPECT_TRUE(controller->panel()->isVisible());
    finish(*controller, 2);
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_DOUBLE_EQ(controller->panel()->windowOpacity(), 1);
    EXPECT_EQ(controller->panel()->geometry(), target(360));
}

TEST_F(LiveTranscriptWindowTest, AFadeOutOfItsOwnTurnHidesThePanelAtFullOpacity) {
    auto controller = make();
    controller->show();
    finish(*controller, 0);
    controller->close();
    finish(*controller, 1);
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_FALSE(controller->closing());
    EXPECT_DOUBLE_EQ(controller->panel()->windowOpacity(), 1);
    const int turn = controller->turn();
    controller->close();
    EXPECT_EQ(controller->turn(), turn) << "closing a hidden panel does nothing";
}

TEST_F(LiveTranscriptWindowTest, AWidenedPanelKeepsItsWidthRightAlignedAndFullHeight) {
    auto controller = make();
    controller->show();
    finish(*controller, 0);
    controller->panel()->setGeometry(QRect(area.x() + 10, area.y() + 40, 500, 400));
    controller->close();
    finish(*controller, 1);
    controller->show();
    const int width = std::min(500, area.width());
    EXPECT_EQ(runs.back().frame, target(width));
    finish(*controller, runs.size() - 1);
    EXPECT_EQ(controller->panel()->geometry(), target(width));
}

TEST_F(LiveTranscriptWindowTest, ANarrowScreenGivesThePanelItsWholeWidth) {
    area = QRect(area.x(), area.y(), 250, area.height());
    auto controller = make();
    controller->show();
    EXPECT_EQ(runs.back().frame, target(250));
}

TEST_F(LiveTranscriptWindowTest, ReducedMotionFadesWithoutSliding) {
    reduce = true;
    auto controller = make();
    controller->show();
    EXPECT_EQ(controller->panel()->geometry(), target(360));
    finish(*controller, 0);
    controller->close();
    EXPECT_EQ(runs.back().frame, target(360));
}

TEST_F(LiveTranscriptWindowTest, TheRealFadeReachesItsTargetsAndReportsOnce) {
    auto fade = LiveTranscriptFade::animated();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.setGeometry(area.x(), area.y(), 300, 300);
    panel.show();
    int done = 0, dropped = 0;
    fade->run(panel, 0.5, QRect(area.x() + 40, area.y(), 300, 300), false, [&] { ++dropped; });
    fade->run(panel, 1, QRect(area.x() + 20, area.y(), 320, 300), true, [&] { ++done; });
    EXPECT_TRUE(test::waitUntil([&] { return done > 0; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(dropped, 0) << "a fade replaced by the next one does not report";
    EXPECT_EQ(panel.geometry(), QRect(area.x() + 20, area.y(), 320, 300));
}

TEST_F(LiveTranscriptWindowTest, ACompletionAfterTheControllerIsGoneDoesNothing) {
    auto controller = make();
    controller->show();
    finish(*controller, 0);
    controller->close();
    auto done = runs.back().done;
    controller.reset();
    done();
    EXPECT_EQ(runs.size(), 2u);
}

}  // namespace
}  // namespace corvane
