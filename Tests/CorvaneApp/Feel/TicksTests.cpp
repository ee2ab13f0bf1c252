// The ticks' listeners and the person's switch, and the scroll-edge watch on a real scroll area.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <vector>

#include "CorvaneApp/Feel/ScrollEndTick.hpp"
#include "CorvaneApp/Feel/Ticks.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

constexpr Date kStart{1767225600};

TEST(Ticks, EachMomentsPatternOnlyWhileSwitchedOn) {
    Moments moments;
    // Captured by reference and asked at each announcement, so flipping it takes effect without
    // listening again.
    bool on = true;
    std::vector<FeedbackTickPattern> felt;
    ticks::listen(
        moments, [&] { return on; }, [&](FeedbackTickPattern pattern) { felt.push_back(pattern); });

    struct Case {
        Moment moment;
        // No value means that the moment gives no tick even while the switch is on.
        std::optional<FeedbackTickPattern> pattern;
    } cases[] = {
        {Moment::approved, FeedbackTickPattern::levelChange},
        {Moment::denied, FeedbackTickPattern::levelChange},
        {Moment::fileDropped, FeedbackTickPattern::generic},
        {Moment::pointerArrived, FeedbackTickPattern::alignment},
        {Moment::tabChanged, FeedbackTickPattern::alignment},
        {Moment::scrolledToEnd, FeedbackTickPattern::alignment},
        {Moment::islandOpened, std::nullopt},
        {Moment::gateArrived, std::nullopt},
        {Moment::agentFinished, std::nullopt},
    };
    // Runs on across the cases, so no two announcements carry the same time.
    double second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.moment)));
        for (bool enabled : {false, true}) {
            on = enabled;
            felt.clear();
            moments.announce(c.moment, std::nullopt, kStart.addingSeconds(second += 1));
            const auto expected = enabled && c.pattern ? std::vector<FeedbackTickPattern>{*c.pattern}
                                                       : std::vector<FeedbackTickPattern>{};
            EXPECT_EQ(felt, expected);
        }
    }
}

TEST(Ticks, SwitchDefaultsToOnAndNothingIsPerformedOnLinux) {
    test::TemporaryFolder folder;
    DefaultsStore defaults(folder.path() / "defaults.json");
    EXPECT_TRUE(ticks::enabled(defaults));
    defaults.set("feel.trackpadTicks", false);
    EXPECT_FALSE(ticks::enabled(defaults));
    // A value that is not a boolean counts as not stored, which brings back the default of on.
    defaults.set("feel.trackpadTicks", "no");
    EXPECT_TRUE(ticks::enabled(defaults));
    EXPECT_FALSE(ticks::hapticsSupported());
    // Nothing to compare: the call only has to return where haptics are not supported.
    ticks::performDefault(FeedbackTickPattern::levelChange);
}

// A 200-pixel window on a 3000-pixel page.
class ScrollEndTickTest : public ::testing::Test {
protected:
    // The scroll area is a member and is built with the fixture, before SetUp runs. Qt needs the
    // application before any widget, so it is made once ahead of the first fixture.
    static void SetUpTestSuite() { test::ensureApplication(); }
    void SetUp() override {
        area.setFixedSize(300, 200);
        // Without a frame or a horizontal bar the viewport keeps the full 200 pixels, so the
        // vertical bar's maximum is 3000 - 200 = 2800.
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page = new QWidget;
        page->setFixedSize(280, 3000);
        // The area takes ownership of the page and deletes it.
        area.setWidget(page);
        area.show();
        moments.listen(Moment::scrolledToEnd, [this] { ++ticks; });
        watch = new ScrollEndTick(&area, Qt::Vertical, moments, [this] { return seconds; });
        bar()->setValue(1000);  // a programmatic scroll to the middle
    }
    QScrollBar* bar() { return area.verticalScrollBar(); }
    // One step is 120 units, a usual wheel notch in Qt, and the minus sign scrolls down. The event
    // goes to the viewport, and sendEvent delivers it before returning, so the bar can be read
    // straight away.
    void wheel(Qt::ScrollPhase phase, int steps) {
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(0, 0), QPoint(0, -120 * steps), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(area.viewport(), &event);
    }
    // The tick count does not tell which edge was reached, but the logged message does.
    std::vector<std::string> edges() const {
        std::vector<std::string> found;
        for (const auto& line : capture.lines())
            if (line.category == "moment" && line.message.starts_with("M25")) found.push_back(line.message);
        return found;
    }

    test::LogCapture capture;
    // Declared before the area, so it outlives the area and whatever the area owns.
    Moments moments;
    QScrollArea area;
    QWidget* page = nullptr;
    ScrollEndTick* watch = nullptr;
    // The watch's clock, which stands still until a test moves it.
    double seconds = 100;
    int ticks = 0;
};

TEST_F(ScrollEndTickTest, TheWheelReachingTheEndTicksOnce) {
    ASSERT_EQ(bar()->maximum(), 2800);
    bar()->setValue(2780);
    // Only 20 pixels are left, so the bar stops at its maximum. An event without a phase, as a
    // plain mouse wheel sends, counts as the hand.
    wheel(Qt::NoScrollPhase, 1);
    EXPECT_EQ(bar()->value(), 2800);
    EXPECT_TRUE(watch->scrolling());
    wheel(Qt::ScrollUpdate, 1);  // still at the end: no second tick
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(edges(), std::vector<std::string>{"M25 scrolledToEnd \u00b7 end"});
}

TEST_F(ScrollEndTickTest, ProgrammaticAndMomentumScrollsNeverTick) {
    bar()->setValue(0);
    bar()->setValue(2800);
    bar()->setValue(2780);
    // The bar does reach the end here, but momentum comes after the fingers have left and must not
    // count as the hand.
    wheel(Qt::ScrollMomentum, 1);
    EXPECT_EQ(bar()->value(), 2800);
    EXPECT_FALSE(watch->scrolling());
    EXPECT_EQ(ticks, 0);
}

TEST_F(ScrollEndTickTest, TheHandCountsUntilAMomentAfterTheLastWheelEvent) {
    wheel(Qt::ScrollBegin, 1);
    // The wheel event came at 100 and the clock now reads 100.149, still within the time that
    // counts as the hand. The setValue below stands in for the list arriving at its start.
    seconds += 0.149;
    EXPECT_TRUE(watch->scrolling());
    bar()->setValue(0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(edges(), std::vector<std::string>{"M25 scrolledToEnd \u00b7 start"});

    // Leaves the edge so that reaching it again could tick. Only the time passed since the wheel
    // event prevents that, and moving the bar does not extend it.
    bar()->setValue(1000);
    seconds += 0.002;  // 151 ms after the last wheel event: the list is coasting
    EXPECT_FALSE(watch->scrolling());
    bar()->setValue(0);
    EXPECT_EQ(ticks, 1);
}

TEST_F(ScrollEndTickTest, DraggingTheScrollBarCountsWhilePressed) {
    seconds += 10;
    bar()->setSliderDown(true);
    EXPECT_TRUE(watch->scrolling());
    bar()->setValue(2800);
    bar()->setSliderDown(false);
    // The bar is released by now, so arriving at the other edge is a programmatic scroll and adds
    // no tick.
    bar()->setValue(0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(edges(), std::vector<std::string>{"M25 scrolledToEnd \u00b7 end"});
}

TEST_F(ScrollEndTickTest, AListThatFitsNeverTicks) {
    page->setFixedSize(280, 150);
    // Lets Qt handle the resize, so that the bar's range is up to date before it is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(bar()->maximum(), 0);
    wheel(Qt::NoScrollPhase, 1);
    // Exactly the viewport's height: the page still fits, so there is no end to reach.
    page->setFixedSize(280, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace corvane
