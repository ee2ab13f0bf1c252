/*
 * Moves animations along by setting their current time by hand, so value, speed and end state are
 * checked without waiting for real time. The settle and the nudge each expose the animation they
 * run; a test sets its time, then reads scale, lean or opacity back from the owner. The settle is
 * also checked in drawn pixels, by a widget that paints itself at the current scale.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QWidget>

#include "IslandKit/Motion/ConfirmSettle.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Motion/NudgeBeats.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

class MotionAnimationTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
};

TEST_F(MotionAnimationTest, FollowsItsCurveAndEndsOnTheTarget) {
    MotionAnimation animation(10);
    animation.animateTo(20, motionCurve(Motion::open, false));
    EXPECT_EQ(animation.duration(), 609);  // 73/120 s, rounded up to whole milliseconds
    animation.setCurrentTime(100);
    // The expected value is start plus distance times progress: 10 + 10 * 0.484 is about 14.84 at
    // 100 ms.
    EXPECT_NEAR(animation.value(), 10 + 10 * motionProgress(Motion::open, 0.1, false), 1e-9);
    animation.setCurrentTime(animation.duration());
    EXPECT_EQ(animation.value(), 20);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);

    // This run starts at 20, where the last one ended. Half of the reduced 200 ms gives progress
    // 0.5, so 20 - 20 * 0.5 = 10.
    animation.animateTo(0, motionCurve(Motion::swap, true));
    EXPECT_EQ(animation.duration(), 200);
    animation.setCurrentTime(100);
    EXPECT_DOUBLE_EQ(animation.value(), 10);
}

TEST_F(MotionAnimationTest, NewTargetStartsFromTheCurrentValueAndVelocity) {
    MotionAnimation animation(0);
    animation.animateTo(1, MotionCurve{Spring{0.4, 1.0}});
    animation.setCurrentTime(100);
    const double here = animation.value();
    const double speed = animation.velocity();
    // Without real speed at the hand-over, the velocity check below would also pass for an
    // animation that drops it.
    ASSERT_GT(speed, 1);
    animation.animateTo(0, MotionCurve{Spring{0.4, 1.0}});
    animation.setCurrentTime(0);
    EXPECT_DOUBLE_EQ(animation.value(), here);
    EXPECT_NEAR(animation.velocity(), speed, 1e-9);
    // Still carried upwards for a moment before it turns back.
    animation.setCurrentTime(10);
    EXPECT_GT(animation.value(), here);
    animation.setCurrentTime(animation.duration());
    EXPECT_EQ(animation.value(), 0);

    animation.jumpTo(5);
    EXPECT_EQ(animation.value(), 5);
    EXPECT_EQ(animation.velocity(), 0);
}

// Draws a square that fills the widget, scaled about its centre as the settle says.
class SettleView final : public QWidget {
public:
    SettleView() { resize(100, 100); }
    // Null until a test attaches one; the square is then painted at full size.
    ConfirmSettle* settle = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const double scale = settle ? settle->scale() : 1;
        painter.translate(50, 50);
        painter.scale(scale, scale);
        painter.fillRect(QRectF(-50, -50, 100, 100), Qt::black);
    }
};

// Counts dark pixels along the middle row of a fresh rendering, so a scale of 0.92 reads as about
// 92. The count is in image pixels and equals the widget's width only at a device pixel ratio of
// 1.
int inkedWidth(QWidget& view) {
    const QImage image = view.grab().toImage();
    int width = 0;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, image.height() / 2)) < 128) ++width;
    return width;
}

TEST_F(MotionAnimationTest, ConfirmSettlePressesToNinetyTwoPercentAndSpringsBack) {
    SettleView view;
    bool reduce = false;
    // The setting is captured by reference, so changing it later reaches this same settle.
    view.settle = new ConfirmSettle(&view, [&] { return reduce; });
    view.settle->setSettled(true);  // the first value plays nothing
    EXPECT_EQ(inkedWidth(view), 100);
    // The press plays on a change from false to true, so the flag has to drop first.
    view.settle->setSettled(false);
    view.settle->setSettled(true);
    view.grab().save(QString::fromUtf8(::testing::TempDir() + "confirm-pressed.png"));
    EXPECT_NEAR(inkedWidth(view), 92, 1);
    MotionAnimation& kick = view.settle->animation();
    // Past the hold it bounces beyond full size, then settles at it.
    kick.setCurrentTime(16 + 200);
    EXPECT_GT(view.settle->scale(), 1.0);
    kick.setCurrentTime(kick.duration());
    EXPECT_EQ(inkedWidth(view), 100);
    EXPECT_EQ(view.settle->scale(), 1.0);

    // Already true: nothing plays. With reduce motion the view dims instead of shrinking.
    view.settle->setSettled(true);
    EXPECT_EQ(kick.state(), QAbstractAnimation::Stopped);
    reduce = true;
    view.settle->setSettled(false);
    view.settle->setSettled(true);
    EXPECT_EQ(view.settle->scale(), 1.0);
    EXPECT_DOUBLE_EQ(view.settle->opacity(), 0.55);
    // The 16 ms hold plus the 300 ms of the reduced confirm curve.
    EXPECT_EQ(kick.duration(), 316);
}

TEST_F(MotionAnimationTest, NudgeBeatsOncePerViewAndStopsAtRest) {
    QWidget view;
    auto full = [] { return false; };
    NudgeBeats* nudge = NudgeBeats::of(&view, full);
    EXPECT_EQ(NudgeBeats::of(&view, full), nudge);
    nudge->setActive(true);
    MotionAnimation& lean = nudge->animation();
    EXPECT_EQ(lean.duration(), 2760);
    for (double seconds : {0.16, 0.32, 1.24, 2.16, 2.5}) {
        SCOPED_TRACE(seconds);
        // The cast drops any fraction of a millisecond; the tolerance of 0.01 leaves room for
        // that.
        lean.setCurrentTime(int(seconds * 1000));
        EXPECT_NEAR(nudge->lean(), nudgeLean(seconds, false), 0.01);
    }
    lean.setCurrentTime(1240);
    EXPECT_NEAR(nudge->scale(), 1.06, 0.001);
    // Stopped at the top of the second beat, it returns to rest at once instead of playing out.
    nudge->setActive(false);
    EXPECT_EQ(nudge->lean(), 0);
    EXPECT_EQ(lean.state(), QAbstractAnimation::Stopped);

    QWidget other;
    NudgeBeats* gentle = NudgeBeats::of(&other, [] { return true; });
    gentle->setActive(true);
    EXPECT_EQ(gentle->animation().duration(), 880);
    // The reduced nudge peaks at 0.3 s, where the view is dimmed the most.
    gentle->animation().setCurrentTime(300);
    EXPECT_NEAR(gentle->opacity(), 0.6, 0.001);
}

}  // namespace
}  // namespace corvane
