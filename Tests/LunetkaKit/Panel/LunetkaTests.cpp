/*
 * Drives a Lunetka presenter through expand, compact and hide on made-up screens and checks its
 * state, window, animations and completion calls. The presenter owns a ManualTimers, which queues
 * waits on a clock the fixture shares, so a queued wait runs only inside advance(). make() builds
 * a fresh presenter on the same clock and installs its own cutout, so callbacks set on the earlier
 * presenter are lost. Timing tests call an operation, check the state it leaves at once, then step
 * to just before and just onto the expected moment. The last test checks frame arithmetic without
 * a presenter.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QWindow>
#include <map>

#include "LunetkaKit/Panel/Lunetka.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

// Delays that fire only when the test moves time on: every wait of the presenter is one of these.
class ManualTimers final : public PanelTimers {
public:
    // Clock and queue sit behind a shared pointer because the presenter takes the timers
    // themselves, while the test still has to move time on. They also outlive a replaced
    // presenter: make() clears nothing here, so tests that started an animation let it run out
    // before calling make() again.
    struct Shared {
        double now = 0;
        // Sorted by due time. A multimap keeps two waits that fall due at the same moment, and
        // runs them in the order they were queued.
        std::multimap<double, std::function<void()>> due;
    };
    explicit ManualTimers(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    void after(double seconds, std::function<void()> callback) override {
        // Even a wait of zero seconds is only queued, and runs in the next advance(), never inside
        // this call.
        shared_->due.emplace(shared_->now + seconds, std::move(callback));
    }

private:
    std::shared_ptr<Shared> shared_;
};

// The available area starts at y 24, which gives a menu bar of 24. The two empty rectangles mean
// no housing at the top of the screen.
const LunetkaScreen kPrimary{"primary", {0, 0, 1920, 1080}, {0, 24, 1920, 1056}, {}, {}};
const LunetkaScreen kOther{"other", {1920, 0, 1920, 1080}, {1920, 24, 1920, 1056}, {}, {}};
// The free strips beside the housing end at x 300 and start again at x 490, so the housing is 490
// − 300 = 190 wide.
const LunetkaScreen kNotched{
    "notched", {0, 0, 800, 600}, {0, 38, 800, 562}, QRect(0, 0, 300, 32), QRect(490, 0, 310, 38)};

class LunetkaTests : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        make(LunetkaStyle::automatic());
    }

    void make(LunetkaStyle style, LunetkaHoverBehavior hover = {}) {
        // The old presenter goes first; a plain assignment would build the new one while the old
        // still lived.
        presenter.reset();
        presenter = std::make_unique<Lunetka>(hover, style, new QLabel(QStringLiteral("expanded")),
                                              new QLabel(QStringLiteral("L")), new QLabel(QStringLiteral("R")),
                                              std::make_unique<ManualTimers>(time));
        // Answer the cutout with the island's stand-in, as the controller does.
        presenter->notchlessCutout = [](const LunetkaScreen&) { return std::optional<QSizeF>(QSizeF(185, 24)); };
    }

    // Moves time on by `seconds`, running every wait that falls due in order.
    void advance(double seconds) {
        // The small extra absorbs rounding: steps such as 0.39 and 0.01 may add up to slightly
        // less than 0.4, and a wait due at 0.4 would then be missed.
        const double end = time->now + seconds + 1e-9;
        // The front of the queue is read afresh each round, because a callback may queue another
        // wait that also falls inside this span.
        while (!time->due.empty() && time->due.begin()->first <= end) {
            auto next = time->due.begin();
            // The clock stands at the wait's own due time while its callback runs, so a follow-up
            // is counted from there. With advance(1), a wait at 0.25 that queues another of 0.4
            // sees that one run at 0.65, in the same call. The maximum keeps the clock from going
            // back.
            time->now = std::max(time->now, next->first);
            auto callback = std::move(next->second);
            // Taken out of the queue before it is called, so the callback can change the queue
            // freely and the same wait cannot run twice.
            time->due.erase(next);
            callback();
        }
        time->now = end;
    }

    // A completion that counts its calls.
    std::function<void()> counter(int& calls) {
        // Holds the counter by reference, so the variable must live until the last completion has
        // run.
        return [&calls] { ++calls; };
    }

    std::shared_ptr<ManualTimers::Shared> time = std::make_shared<ManualTimers::Shared>();
    std::unique_ptr<Lunetka> presenter;
};

// With nothing to close, hide() completes inside the call itself: no time is moved on before the
// count is checked.
TEST_F(LunetkaTests, NewPresenterIsHiddenWithoutWindowAndHideReturnsAtOnce) {
    EXPECT_EQ(presenter->state(), LunetkaState::hidden);
    EXPECT_EQ(presenter->window(), nullptr);
    EXPECT_EQ(presenter->notchSize(), QSizeF());
    int done = 0;
    presenter->hide(counter(done));
    EXPECT_EQ(done, 1);
}

TEST_F(LunetkaTests, ExpandShowsAWindowAndCompletesAfterTheSettle) {
    int done = 0;
    presenter->expand(kPrimary, counter(done));
    EXPECT_EQ(presenter->state(), LunetkaState::expanded);
    ASSERT_NE(presenter->window(), nullptr);
    // Half of 1920 is 960, centred at (1920 − 960) / 2 = 480, over the full height of the screen.
    EXPECT_EQ(presenter->window()->geometry(), QRect(480, 0, 960, 1080));
    EXPECT_EQ(presenter->notchSize(), QSizeF(185, 24));
    EXPECT_EQ(presenter->menubarHeight(), 24);
    EXPECT_EQ(presenter->lastAnimation(), LunetkaAnimation::spring(0.4, 0.85));
    // The two steps close in on the 0.4 s of the opening spring: not complete at 0.39, complete at
    // 0.40. The later 5 s show that the completion does not come a second time.
    advance(0.39);
    EXPECT_EQ(done, 0);
    advance(0.01);
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(presenter->window()->windowHandle()->opacity(), 1.0);
    advance(5);
    EXPECT_EQ(done, 1);
}

// The state table: what each operation does by the state it finds.
TEST_F(LunetkaTests, StateTable) {
    enum class Op { expand, compact, hide };
    enum class Start { hidden, compactHere, expandedHere };
    struct Case {
        const char* name;
        Start start;
        Op op;
        // Passed to expand and compact only; the hide rows carry a screen that is not used.
        const LunetkaScreen* screen;
        LunetkaState right;  // the state right after the call
        LunetkaState settled;
        // Compared only in rows that start with a visible window and do not hide it; in the others
        // the value has no effect.
        bool newWindow;
        double completesAfter;  // −1: at once
    };
    // A conversion on the same screen reads hidden right after the call and reaches its target
    // later, so right and settled differ in those rows. A request the presenter ignores completes
    // at once and keeps the old state, even when it names another screen.
    const Case cases[] = {
        {"hidden, expand", Start::hidden, Op::expand, &kPrimary, LunetkaState::expanded, LunetkaState::expanded, true,
         0.4},
        {"hidden, compact", Start::hidden, Op::compact, &kPrimary, LunetkaState::compact, LunetkaState::compact, true,
         0.4},
        {"hidden, hide", Start::hidden, Op::hide, &kPrimary, LunetkaState::hidden, LunetkaState::hidden, false, -1},
        {"compact here, expand converts", Start::compactHere, Op::expand, &kPrimary, LunetkaState::hidden,
         LunetkaState::expanded, false, 0.4},
        {"compact here, compact does nothing", Start::compactHere, Op::compact, &kOther, LunetkaState::compact,
         LunetkaState::compact, false, -1},
        {"compact here, expand elsewhere shows anew", Start::compactHere, Op::expand, &kOther, LunetkaState::expanded,
         LunetkaState::expanded, true, 0.4},
        {"compact, hide", Start::compactHere, Op::hide, &kPrimary, LunetkaState::hidden, LunetkaState::hidden, false,
         0.4},
        {"expanded here, expand elsewhere does nothing", Start::expandedHere, Op::expand, &kOther,
         LunetkaState::expanded, LunetkaState::expanded, false, -1},
        {"expanded here, compact converts", Start::expandedHere, Op::compact, &kPrimary, LunetkaState::hidden,
         LunetkaState::compact, false, 0.4},
        {"expanded here, compact elsewhere shows anew", Start::expandedHere, Op::compact, &kOther,
         LunetkaState::compact, LunetkaState::compact, true, 0.4},
        {"expanded, hide", Start::expandedHere, Op::hide, &kPrimary, LunetkaState::hidden, LunetkaState::hidden, false,
         0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(LunetkaStyle::automatic());
        if (c.start == Start::compactHere) presenter->compact(kPrimary);
        if (c.start == Start::expandedHere) presenter->expand(kPrimary);
        // Lets the starting animation finish, so the operation meets a settled presenter and not
        // one in mid-change.
        advance(1);
        const LunetkaPanel* before = presenter->window();
        int done = 0;
        if (c.op == Op::expand) presenter->expand(*c.screen, counter(done));
        if (c.op == Op::compact) presenter->compact(*c.screen, counter(done));
        if (c.op == Op::hide) presenter->hide(counter(done));
        EXPECT_EQ(presenter->state(), c.right);
        if (c.start != Start::hidden && c.op != Op::hide) {
            EXPECT_EQ(presenter->window() != before, c.newWindow);
        }
        if (c.completesAfter < 0) {
            EXPECT_EQ(done, 1);
        } else {
            // Completion must fall in the last hundredth: for 0.4 nothing may have come by 0.39.
            advance(c.completesAfter - 0.01);
            EXPECT_EQ(done, 0);
            advance(0.01);
            EXPECT_EQ(done, 1);
        }
        // The extra second carries the presenter past any remaining step and would reveal a second
        // completion. After it, a window exists exactly when the settled state is not hidden.
        advance(1);
        EXPECT_EQ(presenter->state(), c.settled);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(presenter->window() == nullptr, c.settled == LunetkaState::hidden);
    }
}

// An ordinary conversion closes to hidden with the closing spring, then opens to the target 0.25 s
// after the call, in the same window. With skipIntermediateHides the state changes inside the call
// and the conversion animation is used instead.
TEST_F(LunetkaTests, ConversionPassesThroughHiddenUnlessSkipped) {
    presenter->compact(kPrimary);
    advance(1);
    const LunetkaPanel* window = presenter->window();
    presenter->expand(kPrimary);
    EXPECT_EQ(presenter->state(), LunetkaState::hidden);
    EXPECT_EQ(presenter->lastAnimation(), LunetkaAnimation::spring(0.4, 1.0));
    advance(0.24);
    EXPECT_EQ(presenter->state(), LunetkaState::hidden);
    advance(0.01);
    EXPECT_EQ(presenter->state(), LunetkaState::expanded);
    EXPECT_EQ(presenter->lastAnimation(), LunetkaAnimation::spring(0.4, 0.85));
    EXPECT_EQ(presenter->window(), window);

    presenter->transitionConfiguration.skipIntermediateHides = true;
    presenter->transitionConfiguration.conversionAnimation = LunetkaAnimation::easeInOut(0.3);
    presenter->compact(kPrimary);
    EXPECT_EQ(presenter->state(), LunetkaState::compact);
    EXPECT_EQ(presenter->lastAnimation(), LunetkaAnimation::easeInOut(0.3));
}

// In the middle of a conversion the state reads hidden, so hide() takes its path for nothing to
// close: it completes at once and does not cancel the pending step. The presenter therefore ends
// up expanded at 0.25 s, despite the hide.
TEST_F(LunetkaTests, HideDuringAConversionReturnsAtOnceAndTheConversionLands) {
    presenter->compact(kPrimary);
    advance(1);
    presenter->expand(kPrimary);
    int done = 0;
    presenter->hide(counter(done));
    EXPECT_EQ(done, 1);
    advance(0.3);
    EXPECT_EQ(presenter->state(), LunetkaState::expanded);
    advance(1);
    EXPECT_NE(presenter->window(), nullptr);
}

// Unlike hide(), an expand does overtake a pending conversion. The state is hidden when it comes,
// so it opens on the other screen, and the compact step must then give up when its wait fires.
TEST_F(LunetkaTests, CompactConversionYieldsToAnOperationThatOvertakesIt) {
    presenter->expand(kPrimary);
    advance(1);
    presenter->compact(kPrimary);
    EXPECT_EQ(presenter->state(), LunetkaState::hidden);
    presenter->expand(kOther);  // hidden now: shows anew on the other screen
    EXPECT_EQ(presenter->state(), LunetkaState::expanded);
    // Runs past 0.25 s, when the overtaken compact step would otherwise have changed the state.
    advance(1);
    EXPECT_EQ(presenter->state(), LunetkaState::expanded);
    EXPECT_EQ(presenter->windowScreen()->name, "other");
}

// The expand comes 0.2 s into a close that takes 0.4 s. It must complete the hide for its caller
// and keep the old close from tearing down the new window.
TEST_F(LunetkaTests, ExpandSoonAfterHideCancelsTheCloseAndCompletesTheHideAtOnce) {
    presenter->expand(kPrimary);
    advance(1);
    const LunetkaPanel* first = presenter->window();
    int hidden = 0;
    presenter->hide(counter(hidden));
    EXPECT_EQ(presenter->state(), LunetkaState::hidden);
    advance(0.2);
    EXPECT_EQ(hidden, 0);
    int expanded = 0;
    presenter->expand(kPrimary, counter(expanded));
    EXPECT_EQ(hidden, 1);  // the cancelled close completes for its caller, with no teardown
    EXPECT_EQ(presenter->state(), LunetkaState::expanded);
    EXPECT_NE(presenter->window(), nullptr);
    EXPECT_NE(presenter->window(), first);
    // Well beyond the time of the cancelled close: a leftover wait would remove the window here or
    // count the hide twice.
    advance(2);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(expanded, 1);
    EXPECT_NE(presenter->window(), nullptr);
    EXPECT_EQ(presenter->state(), LunetkaState::expanded);
}

// The window is still there at 0.25 s, almost transparent at 0.39 s, and gone at 0.40 s, when the
// completion comes too.
TEST_F(LunetkaTests, HideClosesAfterTheDelayAndTheFade) {
    presenter->expand(kPrimary);
    advance(1);
    int done = 0;
    presenter->hide(counter(done));
    advance(0.25);
    ASSERT_NE(presenter->window(), nullptr);
    advance(0.14);
    EXPECT_EQ(done, 0);
    EXPECT_LT(presenter->window()->windowHandle()->opacity(), 0.2);
    advance(0.01);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(presenter->window(), nullptr);
}

// A hide under the pointer is held back, not dropped. The state stays expanded for as long as the
// pointer is inside, changes within 0.1 s of its leaving, and the original call still gets its one
// completion.
TEST_F(LunetkaTests, KeepVisibleWaitsForThePointerToLeave) {
    make(LunetkaStyle::automatic(), LunetkaHoverBehavior::keepVisible());
    presenter->expand(kPrimary);
    advance(1);
    presenter->updateHoverState(true);
    int done = 0;
    presenter->hide(counter(done));
    advance(2);
    EXPECT_EQ(presenter->state(), LunetkaState::expanded);
    presenter->updateHoverState(false);
    advance(0.1);
    EXPECT_EQ(presenter->state(), LunetkaState::hidden);
    advance(1);
    EXPECT_EQ(done, 1);
}

// Three reports of the pointer inside give one signal: the first comes while hidden and is
// ignored, the third repeats the second. The hide clears the hover itself, which is the second
// change.
TEST_F(LunetkaTests, HoverIsIgnoredWhileHiddenAndSignalsOnlyChanges) {
    int changes = 0;
    QObject::connect(presenter.get(), &Lunetka::isHoveringChanged, [&](bool) { ++changes; });
    presenter->updateHoverState(true);
    EXPECT_FALSE(presenter->isHovering());
    presenter->expand(kPrimary);
    presenter->updateHoverState(true);
    presenter->updateHoverState(true);
    EXPECT_TRUE(presenter->isHovering());
    EXPECT_EQ(changes, 1);
    presenter->hide();
    EXPECT_FALSE(presenter->isHovering());
    EXPECT_EQ(changes, 2);
}

// A floating island has no compact form, nor has a notch with both sides disabled, so compact()
// acts as hide() in both cases. Its completion must still be called.
TEST_F(LunetkaTests, CompactHidesOnFloatingOrWithBothSidesOff) {
    presenter->notchlessCutout = nullptr;  // auto on a notchless screen without a cutout: floating
    EXPECT_TRUE(presenter->effectiveStyle(kPrimary).isFloating());
    presenter->expand(kPrimary);
    advance(1);
    int done = 0;
    presenter->compact(kPrimary, counter(done));
    EXPECT_EQ(presenter->state(), LunetkaState::hidden);
    advance(1);
    EXPECT_EQ(done, 1);

    make(LunetkaStyle::notch());
    presenter->setDisableCompactLeading(true);
    presenter->setDisableCompactTrailing(true);
    presenter->expand(kPrimary);
    advance(1);
    presenter->compact(kPrimary);
    EXPECT_EQ(presenter->state(), LunetkaState::hidden);
}

// The automatic style becomes a notch with radii 15 and 20 where there is a housing or a cutout. A
// style chosen explicitly wins over the screen: floating stays floating on the notched one. With a
// fixed notch and no cutout the opening damping falls from 0.85 to 0.7.
TEST_F(LunetkaTests, EffectiveStyleAndOpeningDamping) {
    EXPECT_EQ(presenter->effectiveStyle(kPrimary), LunetkaStyle::notch(15, 20));
    EXPECT_EQ(presenter->effectiveStyle(kNotched), LunetkaStyle::notch(15, 20));
    EXPECT_EQ(presenter->effectiveOpeningAnimation(), LunetkaAnimation::spring(0.4, 0.85));
    make(LunetkaStyle::notch());
    presenter->notchlessCutout = nullptr;
    EXPECT_EQ(presenter->effectiveStyle(kPrimary), LunetkaStyle::notch());
    EXPECT_EQ(presenter->effectiveOpeningAnimation(), LunetkaAnimation::spring(0.4, 0.7));
    make(LunetkaStyle::floating(12));
    EXPECT_EQ(presenter->effectiveStyle(kNotched), LunetkaStyle::floating(12));
    EXPECT_EQ(presenter->effectiveClosingAnimation(), LunetkaAnimation::spring(0.4, 1.0));
    EXPECT_EQ(presenter->effectiveConversionAnimation(), LunetkaAnimation::spring(0.4, 0.85));
}

TEST_F(LunetkaTests, NotchSizeFollowsTheHousingTheCutoutOrTheFallback) {
    presenter->expand(kNotched);
    EXPECT_EQ(presenter->notchSize(), QSizeF(190, 38));
    EXPECT_EQ(presenter->window()->geometry(), QRect(200, 0, 400, 600));
    presenter->hide();
    advance(1);
    presenter->notchlessCutout = nullptr;
    make(LunetkaStyle::notch());
    // make() has just installed the cutout again, so it has to be cleared on the new presenter
    // too. Without it the size falls back to 300 wide and the menu bar's 1080 − 1056 = 24 high.
    presenter->notchlessCutout = nullptr;
    presenter->expand(kPrimary);
    EXPECT_EQ(presenter->notchSize(), QSizeF(300, 24));
    EXPECT_EQ(presenter->menubarHeight(), 24);
}

// The rebuild makes a visible window although the state stays hidden. It is centred on the second
// screen: 1920 + (1920 − 960) / 2 = 2400. When the provider has no screen to give, nothing is
// rebuilt and the callback stays silent.
TEST_F(LunetkaTests, ScreenChangeRebuildsAndCallsBack) {
    int changed = 0;
    presenter->onWindowChanged = [&] { ++changed; };
    presenter->screenProvider = [] { return std::optional<LunetkaScreen>(kOther); };
    presenter->screenParametersChanged();
    EXPECT_EQ(changed, 1);
    ASSERT_NE(presenter->window(), nullptr);
    EXPECT_TRUE(presenter->window()->isVisible());
    EXPECT_EQ(presenter->window()->geometry(), QRect(2400, 0, 960, 1080));
    EXPECT_EQ(presenter->state(), LunetkaState::hidden);
    presenter->screenProvider = [] { return std::optional<LunetkaScreen>(); };
    presenter->screenParametersChanged();
    EXPECT_EQ(changed, 1);
}

TEST(LunetkaOverlayTests, PanelIsHalfTheScreenCentredAtTheTop) {
    EXPECT_EQ(LunetkaOverlay::windowFrame(QRect(0, 0, 800, 600)), QRect(200, 0, 400, 600));
    // The available area equals the whole screen, so the menu bar height is 0. The backup frame
    // keeps its width of 300, centred at (1920 − 300) / 2 = 810, and is simply 0 high.
    const LunetkaScreen hiddenBar{"x", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {}, {}};
    EXPECT_EQ(hiddenBar.notchFrameWithMenubarAsBackup(), QRectF(810, 0, 300, 0));
    // Only the width comes from the gap between the strips. The frame is centred, at (800 − 190) /
    // 2 = 305, though the gap begins at 300.
    EXPECT_EQ(kNotched.notchFrameWithMenubarAsBackup(), QRectF(305, 0, 190, 38));
}

}  // namespace
}  // namespace corvane
