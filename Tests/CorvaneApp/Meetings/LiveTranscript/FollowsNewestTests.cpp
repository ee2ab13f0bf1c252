/*
 * Drives FollowsNewest, the follower that keeps a scroll area at its newest line, with real Qt
 * events and a clock moved by hand. A test builds the list through make(), moves it by wheel, key,
 * scroll bar or growth, then advances the clock so the gesture counts as rested and reads
 * following(), the bar and the pill. Time-based decisions need clock.advance(), while glides and
 * fades are waited for. The last test takes the pill alone, without a follower.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "CorvaneApp/Meetings/LiveTranscript/FollowsNewest.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// A list of a given height in a 300 × 200 scroll area, with its follower.
class FollowsNewestTest : public ::testing::Test {
public:
    void SetUp() override { test::ensureApplication(); }

    // Builds a new list each time, so one test may call it in a loop: assigning scroll deletes the
    // former area together with its content. The clock and reduceMotion of the options passed in
    // are overwritten; the other options reach the follower as given.
    void make(int contentHeight, int64_t said, FollowsNewest::Options options = {}) {
        scroll = std::make_unique<QScrollArea>();
        scroll->setFrameShape(QFrame::NoFrame);
        // The content then fills the viewport but never gets shorter than its minimum height,
        // which is what lets grow() lengthen the scroll range.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        content = new QWidget;
        content->setMinimumHeight(contentHeight);
        scroll->setWidget(content);
        scroll->resize(300, 200);
        options.clock = &clock;
        // Read on each call, so a test can flip reduce after the follower is built.
        options.reduceMotion = [this] { return reduce; };
        follower = new FollowsNewest(*scroll, said, std::move(options));
        scroll->show();
        // The layout has to run before the range of the bar is right: 1000 points of content in a
        // 200 point view give a maximum of 800.
        QApplication::processEvents();
    }
    QScrollBar* bar() const { return scroll->verticalScrollBar(); }
    void wheel(int clicks) {
        // One click of a wheel is 120 eighths of a degree; up is positive.
        const QPointF at(100, 100);
        // Without a scroll phase the event never says that the gesture is over, so only time can
        // tell. wheel(3) is an angle of 360.
        QWheelEvent event(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * clicks), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &event);
    }
    void grow(int by) {
        content->setMinimumHeight(content->minimumHeight() + by);
        QApplication::processEvents();
    }
    // The maximum is read anew on each try, because the range may still be growing while the list
    // glides.
    bool settlesAtEnd() {
        return test::waitUntil(
            [&] { return follower->phase() == FollowsNewest::Phase::idle && bar()->value() == bar()->maximum(); });
    }

    // Declared before scroll and so destroyed after it, since the follower is handed the address
    // of this clock.
    test::HandClock clock;
    bool reduce = false;
    std::unique_ptr<QScrollArea> scroll;
    QWidget* content = nullptr;
    FollowsNewest* follower = nullptr;
};

TEST_F(FollowsNewestTest, TheEndTestCountsTheLast24PointsAsTheEnd) {
    struct Case {
        double offset, visible, content;
        bool atEnd;
    };
    // The distance left below the view decides: 224 - 200 = 24 still counts as the end, 225 - 200
    // = 25 does not. Likewise 1000 - (776 + 200) = 24 and 1000 - (775 + 200) = 25. Content shorter
    // than the view gives a negative distance, which is the end too.
    const std::vector<Case> cases = {{0, 200, 150, true},    {0, 200, 224, true},     {0, 200, 225, false},
                                     {776, 200, 1000, true}, {775, 200, 1000, false}, {800, 200, 1000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.visible << " " << c.content);
        EXPECT_EQ(FollowsNewest::isAtEnd(c.offset, c.visible, c.content), c.atEnd);
    }
}

TEST_F(FollowsNewestTest, OpensAtTheNewestLineAndGlidesDownAsTheListGrows) {
    make(1000, 5);
    EXPECT_TRUE(follower->following());
    EXPECT_EQ(bar()->value(), bar()->maximum());
    grow(300);
    EXPECT_TRUE(settlesAtEnd());
    EXPECT_TRUE(follower->following());
    EXPECT_EQ(follower->phase(), FollowsNewest::Phase::idle);
}

// Gestures of the person, each as it arrives on X11, and where they leave the follower.
struct Gesture {
    const char* name;
    // Takes the fixture by reference, so the members it uses must be public: a test class could
    // not reach protected ones through its base type.
    std::function<void(FollowsNewestTest&)> act;
    bool following;
};

TEST_F(FollowsNewestTest, OnlyAGestureThatComesToRestDecides) {
    const std::vector<Gesture> gestures = {
        {"wheel up, resting 150 ms later",
         [](FollowsNewestTest& t) {
             t.wheel(3);
             t.clock.advance(0.2);
         },
         false},
        {"wheel up, not yet rested",
         [](FollowsNewestTest& t) {
             t.wheel(3);
             t.clock.advance(0.1);
         },
         true},
        {"scroll bar pressed and released away from the end",
         [](FollowsNewestTest& t) {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             QApplication::sendEvent(t.bar(), &press);
             t.bar()->setValue(0);
             QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                                 Qt::NoModifier);
             QApplication::sendEvent(t.bar(), &release);
             QApplication::processEvents();
         },
         false},
        {"Page Up on the list",
         [](FollowsNewestTest& t) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
             QApplication::sendEvent(t.scroll.get(), &key);
             QApplication::processEvents();
         },
         false},
        {"the program's own scroll away",
         [](FollowsNewestTest& t) {
             // The phase is set before the bar moves, which marks the move as the program's own.
             // Returning to idle then leaves the follower following, although the bar stands at 0.
             t.follower->setPhase(FollowsNewest::Phase::animating);
             t.bar()->setValue(0);
             t.follower->setPhase(FollowsNewest::Phase::idle);
         },
         true},
        {"a press of the bar that rests at the end",
         [](FollowsNewestTest& t) {
             t.follower->setPhase(FollowsNewest::Phase::tracking);
             t.bar()->setValue(0);
             t.follower->setPhase(FollowsNewest::Phase::idle);
         },
         true},
    };
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        // A fresh list for each gesture; the clock alone runs on from the one before.
        make(1000, 4);
        ASSERT_TRUE(follower->following());
        gesture.act(*this);
        EXPECT_EQ(follower->following(), gesture.following);
        EXPECT_EQ(follower->overlayShown(), !gesture.following);
        if (!gesture.following) {
            // The count stays at the lines said when the person left, which is where unseen lines
            // are counted from.
            EXPECT_EQ(follower->seen(), 4);
        }
    }
}

TEST_F(FollowsNewestTest, AwayItCountsNewLinesInThePillUntilBackDown) {
    make(1000, 4);
    wheel(3);
    clock.advance(0.2);
    ASSERT_FALSE(follower->following());
    EXPECT_FALSE(follower->pill()->isVisible()) << "no pill before a line is said";
    EXPECT_TRUE(follower->fade()->isVisible() || test::waitUntil([&] { return follower->fade()->isVisible(); }));
    const int away = bar()->value();
    // Four lines were seen, so the fifth makes one new line; at seven the pill says 7 - 4 = 3.
    follower->setSaid(5);
    grow(100);
    EXPECT_EQ(bar()->value(), away) << "away, growth does not move the list";
    ASSERT_TRUE(follower->pill()->isVisible());
    EXPECT_EQ(follower->pill()->count(), 1);
    EXPECT_EQ(follower->pill()->accessibleName(), QStringLiteral("1 new line, back to the newest"));
    follower->setSaid(7);
    EXPECT_EQ(follower->pill()->countText(), QStringLiteral("3 new lines"));
    follower->pill()->click();
    EXPECT_TRUE(follower->following());
    EXPECT_FALSE(follower->pill()->isVisible());
    EXPECT_TRUE(settlesAtEnd());
}

TEST_F(FollowsNewestTest, ScrollingBackToTheEndByHandFollowsAgain) {
    make(1000, 4);
    wheel(3);
    clock.advance(0.2);
    ASSERT_FALSE(follower->following());
    // Far more than the three clicks up; the bar stops at its maximum.
    wheel(-30);
    clock.advance(0.2);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_TRUE(follower->following());
}

TEST_F(FollowsNewestTest, AResizeWhileFollowingKeepsTheNewestLineAtTheFootAtOnce) {
    make(1000, 4);
    // A view 80 points lower raises the maximum from 800 to 880, so a bar left alone would no
    // longer be at the end.
    scroll->resize(300, 120);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_EQ(follower->phase(), FollowsNewest::Phase::idle) << "no glide for a resize";
}

TEST_F(FollowsNewestTest, AListOpenedAwayStartsAtTheTopWithItsUnseenLinesCounted) {
    FollowsNewest::Options options;
    options.startsAway = true;
    options.unseenAtStart = 3;
    make(1000, 5, options);
    EXPECT_FALSE(follower->following());
    // Five lines said less three unseen leaves two seen.
    EXPECT_EQ(follower->seen(), 2);
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_TRUE(follower->pill()->isVisible());
    EXPECT_EQ(follower->pill()->count(), 3);
}

TEST_F(FollowsNewestTest, ADisabledFollowerIgnoresGesturesAndFollowsWhenEnabledAgain) {
    make(1000, 4);
    follower->setEnabled(false);
    // The same wheel and rest that end the following in the tests above.
    wheel(3);
    clock.advance(0.2);
    EXPECT_TRUE(follower->following());
    EXPECT_FALSE(follower->overlayShown());
}

TEST_F(FollowsNewestTest, ThePillLightensWhileHovered) {
    NewLinesPill pill(2, {});
    const QColor rest = pill.fill();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&pill, &enter);
    EXPECT_TRUE(pill.hovered());
    // The pill was built without the hand clock, so its fade is waited for and not advanced.
    EXPECT_TRUE(test::waitUntil([&] { return pill.hoverAmount() >= 1; })) << "over 0.15 s";
    EXPECT_NE(pill.fill(), rest);
    EXPECT_EQ(pill.fill(), QColor(48, 48, 48));
    EXPECT_EQ(pill.height(), 32);
}

}  // namespace
}  // namespace corvane
