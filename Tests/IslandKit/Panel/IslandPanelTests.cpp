/*
 * Takes the island's presenter through expand, compact and hide on made-up screens, with its waits
 * run by a clock the tests move by hand. An operation changes the state during the call and
 * reports completion later, so the tests check the state right away, then advance to just before
 * and just past the due time and count completions. The fixture builds a new presenter for each
 * test and can replace it midway. The last tests need no presenter: they check the placing of the
 * window and its paint timing, the latter against the real clock.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QWindow>
#include <chrono>
#include <map>

#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "Support/Panel/ManualPanelTimers.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

// The fields are name, full frame, the frame left free by the menu bar, and the free areas left
// and right of a camera housing. The bar here is 24 high, and there is no housing.
const PanelScreen kPrimary{"primary", {0, 0, 1920, 1080}, {0, 24, 1920, 1056}, {}, {}};
const PanelScreen kOther{"other", {1920, 0, 1920, 1080}, {1920, 24, 1920, 1056}, {}, {}};
// The areas beside the housing end at 300 and begin again at 490, so the housing is 190 wide; its
// height comes from the bar, 38.
const PanelScreen kNotched{
    "notched", {0, 0, 800, 600}, {0, 38, 800, 562}, QRect(0, 0, 300, 32), QRect(490, 0, 310, 38)};

class IslandPanelTests : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        make(PanelStyle::automatic());
    }

    void make(PanelStyle style, PanelHoverBehavior hover = {}) {
        // The old presenter goes before its successor is built, and `timers` then points to the
        // new one's clock. A test that calls this again also loses whatever hooks it had set on
        // the old presenter.
        presenter.reset();
        presenter = std::make_unique<IslandPanel>(hover, style, new QLabel(QStringLiteral("expanded")),
                                                  new QLabel(QStringLiteral("L")), new QLabel(QStringLiteral("R")),
                                                  makeTimers());
        // Answer the cutout with the island's stand-in, as the controller does.
        presenter->notchlessCutout = [](const PanelScreen&) { return std::optional<QSizeF>(QSizeF(185, 24)); };
    }

    // Every wait of the presenter fires only when the test moves time on.
    std::unique_ptr<PanelTimers> makeTimers() {
        // The presenter takes ownership; the raw pointer kept here is good only as long as that
        // presenter lives.
        auto owned = std::make_unique<test::ManualPanelTimers>();
        timers = owned.get();
        return owned;
    }
    // Moves time on by `seconds`, running every wait that falls due in order.
    void advance(double seconds) { timers->advance(seconds); }

    // A completion that counts its calls.
    std::function<void()> counter(int& calls) {
        // Holds a reference, so the counter has to outlive every advance that may still run the
        // completion.
        return [&calls] { ++calls; };
    }

    test::ManualPanelTimers* timers = nullptr;
    std::unique_ptr<IslandPanel> presenter;
};

TEST_F(IslandPanelTests, NewPresenterIsHiddenWithoutWindowAndHideReturnsAtOnce) {
    EXPECT_EQ(presenter->state(), PanelState::hidden);
    EXPECT_EQ(presenter->window(), nullptr);
    // A default QSizeF is invalid, with -1 by -1, which is not the same as a zero size.
    EXPECT_EQ(presenter->notchSize(), QSizeF());
    int done = 0;
    presenter->hide(counter(done));
    EXPECT_EQ(done, 1);
}

TEST_F(IslandPanelTests, ExpandShowsAWindowAndCompletesAfterTheSettle) {
    int done = 0;
    presenter->expand(kPrimary, counter(done));
    EXPECT_EQ(presenter->state(), PanelState::expanded);
    ASSERT_NE(presenter->window(), nullptr);
    // Half of 1920 is 960, centred at (1920 - 960) / 2 = 480.
    EXPECT_EQ(presenter->window()->geometry(), QRect(480, 0, 960, 1080));
    EXPECT_EQ(presenter->notchSize(), QSizeF(185, 24));
    EXPECT_EQ(presenter->menubarHeight(), 24);
    EXPECT_EQ(presenter->lastAnimation(), PanelAnimation::spring(0.4, 0.85));
    // 0.39 s and then 0.01 s more bracket the 0.4 s settle from both sides.
    advance(0.39);
    EXPECT_EQ(done, 0);
    advance(0.01);
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(presenter->window()->windowHandle()->opacity(), 1.0);
    // Running on well past the settle shows that the completion is not called a second time.
    advance(5);
    EXPECT_EQ(done, 1);
}

// The state table: what each operation does by the state it finds.
TEST_F(IslandPanelTests, StateTable) {
    enum class Op { expand, compact, hide };
    enum class Start { hidden, compactHere, expandedHere };
    struct Case {
        const char* name;
        Start start;
        Op op;
        const PanelScreen* screen;
        PanelState right;  // the state right after the call
        PanelState settled;
        // Looked at only in rows that start with a window and do not hide it.
        bool newWindow;
        double completesAfter;  // −1: at once
    };
    // A conversion on the same screen reads as hidden right after the call and reaches its new
    // state later, in the same window. A change of form on another screen takes effect at once in
    // a new window. Repeating the present form does nothing, even when another screen is given,
    // and completes within the call.
    const Case cases[] = {
        {"hidden, expand", Start::hidden, Op::expand, &kPrimary, PanelState::expanded, PanelState::expanded, true, 0.4},
        {"hidden, compact", Start::hidden, Op::compact, &kPrimary, PanelState::compact, PanelState::compact, true, 0.4},
        {"hidden, hide", Start::hidden, Op::hide, &kPrimary, PanelState::hidden, PanelState::hidden, false, -1},
        {"compact here, expand converts", Start::compactHere, Op::expand, &kPrimary, PanelState::hidden,
         PanelState::expanded, false, 0.4},
        {"compact here, compact does nothing", Start::compactHere, Op::compact, &kOther, PanelState::compact,
         PanelState::compact, false, -1},
        {"compact here, expand elsewhere shows anew", Start::compactHere, Op::expand, &kOther, PanelState::expanded,
         PanelState::expanded, true, 0.4},
        {"compact, hide", Start::compactHere, Op::hide, &kPrimary, PanelState::hidden, PanelState::hidden, false, 0.4},
        {"expanded here, expand elsewhere does nothing", Start::expandedHere, Op::expand, &kOther, PanelState::expanded,
         PanelState::expanded, false, -1},
        {"expanded here, compact converts", Start::expandedHere, Op::compact, &kPrimary, PanelState::hidden,
         PanelState::compact, false, 0.4},
        {"expanded here, compact elsewhere shows anew", Start::expandedHere, Op::compact, &kOther, PanelState::compact,
         PanelState::compact, true, 0.4},
        {"expanded, hide", Start::expandedHere, Op::hide, &kPrimary, PanelState::hidden, PanelState::hidden, false,
         0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(PanelStyle::automatic());
        if (c.start == Start::compactHere) presenter->compact(kPrimary);
        if (c.start == Start::expandedHere) presenter->expand(kPrimary);
        // One second outlasts the 0.4 s settle, so each operation meets a state at rest.
        advance(1);
        // Watched, not compared by address: a new window may take the freed memory of the old one.
        const QPointer<PanelWindow> before = presenter->window();
        int done = 0;
        if (c.op == Op::expand) presenter->expand(*c.screen, counter(done));
        if (c.op == Op::compact) presenter->compact(*c.screen, counter(done));
        if (c.op == Op::hide) presenter->hide(counter(done));
        EXPECT_EQ(presenter->state(), c.right);
        if (c.start != Start::hidden && c.op != Op::hide) {
            // A null pointer means the old window has been deleted, which counts as replaced.
            EXPECT_EQ(before.isNull() || presenter->window() != before.data(), c.newWindow);
        }
        if (c.completesAfter < 0) {
            EXPECT_EQ(done, 1);
        } else {
            advance(c.completesAfter - 0.01);
            EXPECT_EQ(done, 0);
            advance(0.01);
            EXPECT_EQ(done, 1);
        }
        advance(1);
        EXPECT_EQ(presenter->state(), c.settled);
        EXPECT_EQ(done, 1);
        // Once all has settled, a window exists exactly when the state is not hidden.
        EXPECT_EQ(presenter->window() == nullptr, c.settled == PanelState::hidden);
    }
}

TEST_F(IslandPanelTests, ConversionPassesThroughHiddenUnlessSkipped) {
    presenter->compact(kPrimary);
    advance(1);
    const PanelWindow* window = presenter->window();
    presenter->expand(kPrimary);
    EXPECT_EQ(presenter->state(), PanelState::hidden);
    EXPECT_EQ(presenter->lastAnimation(), PanelAnimation::spring(0.4, 1.0));
    // The hidden step of a conversion lasts 0.25 s: still hidden at 0.24, expanded 0.01 later. The
    // closing animation plays first and the opening one after it.
    advance(0.24);
    EXPECT_EQ(presenter->state(), PanelState::hidden);
    advance(0.01);
    EXPECT_EQ(presenter->state(), PanelState::expanded);
    EXPECT_EQ(presenter->lastAnimation(), PanelAnimation::spring(0.4, 0.85));
    EXPECT_EQ(presenter->window(), window);

    // With the hidden step skipped, the state goes straight to compact and the one conversion
    // animation replaces the closing and opening pair.
    presenter->transitionConfiguration.skipIntermediateHides = true;
    presenter->transitionConfiguration.conversionAnimation = PanelAnimation::easeInOut(0.3);
    presenter->compact(kPrimary);
    EXPECT_EQ(presenter->state(), PanelState::compact);
    EXPECT_EQ(presenter->lastAnimation(), PanelAnimation::easeInOut(0.3));
}

TEST_F(IslandPanelTests, HideDuringAConversionReturnsAtOnceAndTheConversionLands) {
    presenter->compact(kPrimary);
    advance(1);
    presenter->expand(kPrimary);
    int done = 0;
    // The conversion is in its hidden step, so hide finds nothing to do and completes at once. It
    // does not cancel the expand, which still lands at 0.25 s.
    presenter->hide(counter(done));
    EXPECT_EQ(done, 1);
    advance(0.3);
    EXPECT_EQ(presenter->state(), PanelState::expanded);
    advance(1);
    EXPECT_NE(presenter->window(), nullptr);
}

TEST_F(IslandPanelTests, CompactConversionYieldsToAnOperationThatOvertakesIt) {
    presenter->expand(kPrimary);
    advance(1);
    presenter->compact(kPrimary);
    EXPECT_EQ(presenter->state(), PanelState::hidden);
    presenter->expand(kOther);  // hidden now: shows anew on the other screen
    EXPECT_EQ(presenter->state(), PanelState::expanded);
    // Long enough for the overtaken compact to have come due; it must not pull the new window back
    // to compact.
    advance(1);
    EXPECT_EQ(presenter->state(), PanelState::expanded);
    EXPECT_EQ(presenter->windowScreen()->name, "other");
}

TEST_F(IslandPanelTests, ExpandSoonAfterHideCancelsTheCloseAndCompletesTheHideAtOnce) {
    presenter->expand(kPrimary);
    advance(1);
    const QPointer<PanelWindow> first = presenter->window();  // a new window may take the old one's memory
    int hidden = 0;
    presenter->hide(counter(hidden));
    EXPECT_EQ(presenter->state(), PanelState::hidden);
    // Halfway through the 0.4 s close, so the old window is still on its way out.
    advance(0.2);
    EXPECT_EQ(hidden, 0);
    int expanded = 0;
    presenter->expand(kPrimary, counter(expanded));
    EXPECT_EQ(hidden, 1);  // the cancelled close completes for its caller, with no teardown
    EXPECT_EQ(presenter->state(), PanelState::expanded);
    EXPECT_NE(presenter->window(), nullptr);
    EXPECT_TRUE(first.isNull() || presenter->window() != first.data());
    // Runs past the time at which the cancelled close would have ended, to show that it neither
    // removes the new window nor completes twice.
    advance(2);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(expanded, 1);
    EXPECT_NE(presenter->window(), nullptr);
    EXPECT_EQ(presenter->state(), PanelState::expanded);
}

TEST_F(IslandPanelTests, HideClosesAfterTheDelayAndTheFade) {
    presenter->expand(kPrimary);
    advance(1);
    int done = 0;
    presenter->hide(counter(done));
    // Closing takes 0.4 s: a delay of 0.25 s and then a fade of 0.15 s. The window is still there
    // after the delay, nearly transparent at 0.39 s, and gone at 0.4 s.
    advance(0.25);
    ASSERT_NE(presenter->window(), nullptr);
    advance(0.14);
    EXPECT_EQ(done, 0);
    EXPECT_LT(presenter->window()->windowHandle()->opacity(), 0.2);
    advance(0.01);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(presenter->window(), nullptr);
}

TEST_F(IslandPanelTests, KeepVisibleWaitsForThePointerToLeave) {
    make(PanelStyle::automatic(), PanelHoverBehavior::keepVisible());
    presenter->expand(kPrimary);
    advance(1);
    // Has to follow expand, because hover is ignored while hidden.
    presenter->updateHoverState(true);
    int done = 0;
    presenter->hide(counter(done));
    // However long the pointer stays, the island remains expanded and the hide is kept waiting,
    // not dropped.
    advance(2);
    EXPECT_EQ(presenter->state(), PanelState::expanded);
    presenter->updateHoverState(false);
    // The state turns hidden soon after the pointer leaves; the completion still has to wait for
    // the close that starts then.
    advance(0.1);
    EXPECT_EQ(presenter->state(), PanelState::hidden);
    advance(1);
    EXPECT_EQ(done, 1);
}

TEST_F(IslandPanelTests, HoverIsIgnoredWhileHiddenAndSignalsOnlyChanges) {
    int changes = 0;
    QObject::connect(presenter.get(), &IslandPanel::isHoveringChanged, [&](bool) { ++changes; });
    presenter->updateHoverState(true);
    EXPECT_FALSE(presenter->isHovering());
    presenter->expand(kPrimary);
    presenter->updateHoverState(true);
    presenter->updateHoverState(true);
    EXPECT_TRUE(presenter->isHovering());
    EXPECT_EQ(changes, 1);
    // Hiding clears the hover itself, which is the second change signalled. The repeated true
    // above did not count.
    presenter->hide();
    EXPECT_FALSE(presenter->isHovering());
    EXPECT_EQ(changes, 2);
}

TEST_F(IslandPanelTests, CompactHidesOnFloatingOrWithBothSidesOff) {
    presenter->notchlessCutout = nullptr;  // auto on a notchless screen without a cutout: floating
    EXPECT_TRUE(presenter->effectiveStyle(kPrimary).isFloating());
    presenter->expand(kPrimary);
    advance(1);
    int done = 0;
    // A floating island has no compact form, so this acts as a hide and still completes for its
    // caller.
    presenter->compact(kPrimary, counter(done));
    EXPECT_EQ(presenter->state(), PanelState::hidden);
    advance(1);
    EXPECT_EQ(done, 1);

    make(PanelStyle::notch());
    // With neither side to show, compact has nothing to draw and hides as well, although this
    // style is a notch.
    presenter->setDisableCompactLeading(true);
    presenter->setDisableCompactTrailing(true);
    presenter->expand(kPrimary);
    advance(1);
    presenter->compact(kPrimary);
    EXPECT_EQ(presenter->state(), PanelState::hidden);
}

TEST_F(IslandPanelTests, EffectiveStyleAndOpeningDamping) {
    // Automatic becomes a notch here only because the fixture answers with a cutout; the notched
    // screen has a real housing.
    EXPECT_EQ(presenter->effectiveStyle(kPrimary), PanelStyle::notch(15, 20));
    EXPECT_EQ(presenter->effectiveStyle(kNotched), PanelStyle::notch(15, 20));
    EXPECT_EQ(presenter->effectiveOpeningAnimation(), PanelAnimation::spring(0.4, 0.85));
    make(PanelStyle::notch());
    // make() puts the cutout answer back, so it has to be removed after each call. Without it, the
    // plain notch opens with a damping of 0.7 instead of 0.85.
    presenter->notchlessCutout = nullptr;
    EXPECT_EQ(presenter->effectiveStyle(kPrimary), PanelStyle::notch());
    EXPECT_EQ(presenter->effectiveOpeningAnimation(), PanelAnimation::spring(0.4, 0.7));
    make(PanelStyle::floating(12));
    // A style given outright wins over the screen: floating stays floating even where there is a
    // housing.
    EXPECT_EQ(presenter->effectiveStyle(kNotched), PanelStyle::floating(12));
    EXPECT_EQ(presenter->effectiveClosingAnimation(), PanelAnimation::spring(0.4, 1.0));
    EXPECT_EQ(presenter->effectiveConversionAnimation(), PanelAnimation::spring(0.4, 0.85));
}

TEST_F(IslandPanelTests, NotchSizeFollowsTheHousingTheCutoutOrTheFallback) {
    presenter->expand(kNotched);
    // The housing's own size, 490 - 300 = 190 wide, wins over the 185 by 24 cutout answer.
    EXPECT_EQ(presenter->notchSize(), QSizeF(190, 38));
    EXPECT_EQ(presenter->window()->geometry(), QRect(98, 0, 604, 600));
    presenter->hide();
    advance(1);
    presenter->notchlessCutout = nullptr;
    make(PanelStyle::notch());
    presenter->notchlessCutout = nullptr;
    presenter->expand(kPrimary);
    // With neither housing nor cutout the width falls back to 300, and the height is the menu
    // bar's 24.
    EXPECT_EQ(presenter->notchSize(), QSizeF(300, 24));
    EXPECT_EQ(presenter->menubarHeight(), 24);
}

TEST_F(IslandPanelTests, ScreenChangeRebuildsAndCallsBack) {
    int changed = 0;
    presenter->onWindowChanged = [&] { ++changed; };
    presenter->screenProvider = [] { return std::optional<PanelScreen>(kOther); };
    // No operation was called before this, so the window seen below comes from the screen change
    // alone. The state stays hidden even though the window is visible.
    presenter->screenParametersChanged();
    EXPECT_EQ(changed, 1);
    ASSERT_NE(presenter->window(), nullptr);
    EXPECT_TRUE(presenter->window()->isVisible());
    // The second screen starts at 1920, and its centred half lies 480 further right.
    EXPECT_EQ(presenter->window()->geometry(), QRect(2400, 0, 960, 1080));
    EXPECT_EQ(presenter->state(), PanelState::hidden);
    // With no screen to show on, nothing is rebuilt and the callback stays silent.
    presenter->screenProvider = [] { return std::optional<PanelScreen>(); };
    presenter->screenParametersChanged();
    EXPECT_EQ(changed, 1);
}

TEST(PanelOverlayTests, PanelIsHalfTheScreenCentredAtTheTopAndHoldsTheIsland) {
    EXPECT_EQ(PanelOverlay::windowFrame(QRect(0, 0, 1920, 1080)), QRect(480, 0, 960, 1080));
    // A narrow screen's half cannot hold the narrowest open island with its shadow.
    EXPECT_EQ(PanelOverlay::windowFrame(QRect(0, 0, 800, 600)), QRect(98, 0, 604, 600));
    // A screen narrower than the 604 minimum gets a window of its full width, never a wider one.
    EXPECT_EQ(PanelOverlay::windowFrame(QRect(0, 0, 500, 600)), QRect(0, 0, 500, 600));
    // The second argument replaces that minimum: 700 leaves 50 on either side of 800, while 900 is
    // cut to the screen's 800.
    EXPECT_EQ(PanelOverlay::windowFrame(QRect(0, 0, 800, 600), 700), QRect(50, 0, 700, 600));
    EXPECT_EQ(PanelOverlay::windowFrame(QRect(0, 0, 800, 600), 900), QRect(0, 0, 800, 600));
    const PanelScreen hiddenBar{"x", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {}, {}};
    // With the bar hidden the full and free frames are equal, so the height is 0, and the fallback
    // width is centred at (1920 - 300) / 2 = 810.
    EXPECT_EQ(hiddenBar.notchFrameWithMenubarAsBackup(), QRectF(810, 0, 300, 0));
    // Only the housing's width is used; the frame is centred on the screen at (800 - 190) / 2 =
    // 305, not at 300 where the gap begins.
    EXPECT_EQ(kNotched.notchFrameWithMenubarAsBackup(), QRectF(305, 0, 190, 38));
}

// The frame checks read how long the window's frames took and how far apart they began; a count
// taken starts afresh, so the first frame after it has nothing to be apart from.
TEST(PanelWindowPaintTimes, CountFramesAndTheLongestTimeBetweenThemUntilTaken) {
    test::ensureApplication();
    PanelWindow window(false);
    window.resize(200, 100);
    window.setOutline(QRect(20, 0, 160, 40), 10);
    window.show();
    window.setTimesPaints(true);
    // Discards whatever was painted up to here, so the counts start from the repaints below.
    window.takePaintTimes();
    // Spins instead of running the event loop, so no queued paint can slip in and be counted.
    const auto waitAtLeast = [](std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
        }
    };
    // Unlike update(), repaint() paints before it returns, so each call is one frame.
    window.repaint();
    waitAtLeast(std::chrono::milliseconds(30));
    window.repaint();
    const PanelWindow::PaintTimes two = window.takePaintTimes();
    EXPECT_EQ(two.frames, 2);
    // The gap runs from the start of one frame to the start of the next, so it is at least the
    // wait between them.
    EXPECT_GE(two.widestGapMilliseconds, 30);
    EXPECT_GE(two.totalMilliseconds, two.widestMilliseconds);
    EXPECT_GT(two.widestMilliseconds, 0);

    // The wait comes after the count was taken: had the last frame's start been kept, the gap
    // below would be 30 or more instead of 0.
    waitAtLeast(std::chrono::milliseconds(30));
    window.repaint();
    const PanelWindow::PaintTimes one = window.takePaintTimes();
    EXPECT_EQ(one.frames, 1);
    EXPECT_EQ(one.widestGapMilliseconds, 0);

    window.setTimesPaints(false);
    window.repaint();
    EXPECT_EQ(window.takePaintTimes().frames, 0);
}

}  // namespace
}  // namespace corvane
