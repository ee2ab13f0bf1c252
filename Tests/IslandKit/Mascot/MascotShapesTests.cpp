/*
 * Checks the mascot's shapes and timing as numbers, without comparing pictures. Most tests call
 * functions that take a frame, phase or time and return a path, offset or pose, so the expected
 * values can be worked out by hand. The rest build the hop, the view and the dictation mascot and
 * change their settings, checking that motion starts and stops with visibility, reduce motion and
 * celebration. These run no event loop, so a change has to show as soon as the call returns.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "IslandKit/Mascot/ListeningMascot.hpp"
#include "IslandKit/Mascot/MascotHop.hpp"
#include "IslandKit/Mascot/MascotShapes.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

TEST(MascotBodyTest, OutlinePassesTheCheckpointsAndSpansTheGivenBox) {
    struct Checkpoint {
        int anchor;
        QPointF at;
    };
    // Anchor numbers count from 1, so anchor 2 is index 1 of anchors().
    const Checkpoint checkpoints[] = {{2, {95.92, 19.37}},   {10, {46.83, 70.13}},   {16, {0.19, 90.05}},
                                      {30, {-97.54, 19.77}}, {45, {-23.41, -77.46}}, {50, {12.98, -64.01}},
                                      {61, {73.96, -22.05}}};
    const QPainterPath outline = MascotBody::outline();
    for (const auto& c : checkpoints) {
        SCOPED_TRACE(c.anchor);
        double closest = 1e9;
        // Walks the outline in 4001 samples and keeps the smallest distance to the checkpoint. The
        // samples lie only a fraction of a unit apart on a shape about 193 wide, so the spacing
        // hardly adds to the distance.
        for (int i = 0; i <= 4000; ++i)
            closest = std::min(closest, QLineF(outline.pointAtPercent(i / 4000.0), c.at).length());
        EXPECT_LE(closest, 0.62);
        EXPECT_LE(QLineF(MascotBody::anchors()[std::size_t(c.anchor - 1)], c.at).length(), 0.625);
    }
    // These edges make the design box 193.470 wide and 167.544 high, the ratio of about 1.155 that
    // decides which side of a frame limits the body.
    const QRectF& b = MascotBody::bounds();
    EXPECT_NEAR(b.left(), -97.542, 0.005);
    EXPECT_NEAR(b.right(), 95.928, 0.005);
    EXPECT_NEAR(b.top(), -77.460, 0.005);
    EXPECT_NEAR(b.bottom(), 90.084, 0.005);
    // The box is the curve's, not its control points': the outline path's own box agrees.
    const QRectF pathBox = MascotBody::outline().boundingRect();
    EXPECT_NEAR(pathBox.width(), b.width(), 0.01);
    EXPECT_NEAR(pathBox.height(), b.height(), 0.01);
}

// Where the eyes and the drop sit, as fractions of the body's box: the same in every frame.
QRectF relative(const QRectF& part, const QRectF& body) {
    // Position and size are divided by the body's own, so shifting or scaling the whole figure
    // leaves the result the same. The body's box must not be empty, as its sides are the divisors.
    return QRectF((part.left() - body.left()) / body.width(), (part.top() - body.top()) / body.height(),
                  part.width() / body.width(), part.height() / body.height());
}

TEST(MascotBodyTest, WideAndNarrowFramesKeepEveryShapeInRegisterAndCentred) {
    struct Frame {
        QRectF rect;
        bool wide;
    };
    // In the 300 by 100 frame the height limits the body, which becomes about 115.5 wide; in the
    // 100 by 300 frame the width does, and it becomes about 86.6 high. The spare room is split
    // evenly on both sides.
    const Frame frames[] = {{QRectF(10, 20, 300, 100), true}, {QRectF(5, 0, 100, 300), false}};
    std::optional<QRectF> eyesBefore, dropBefore;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.wide ? "wide" : "narrow");
        const QRectF body = MascotBody::path(f.rect).boundingRect();
        if (f.wide) {
            EXPECT_NEAR(body.height(), f.rect.height(), 0.01);
            EXPECT_NEAR(body.center().x(), f.rect.center().x(), 0.01);
        } else {
            EXPECT_NEAR(body.width(), f.rect.width(), 0.01);
            EXPECT_NEAR(body.center().y(), f.rect.center().y(), 0.01);
        }
        const QRectF eyes = relative(MascotEyes{MascotExpression::stressed, 1, {}}.path(f.rect).boundingRect(), body);
        const QRectF drop = relative(MascotSweat{true}.path(f.rect).boundingRect(), body);
        // The first frame has nothing to be compared with; its fractions are kept and the second
        // frame must repeat them.
        if (eyesBefore) {
            EXPECT_NEAR(eyes.left(), eyesBefore->left(), 1e-6);
            EXPECT_NEAR(eyes.top(), eyesBefore->top(), 1e-6);
            EXPECT_NEAR(eyes.width(), eyesBefore->width(), 1e-6);
            EXPECT_NEAR(drop.left(), dropBefore->left(), 1e-6);
            EXPECT_NEAR(drop.bottom(), dropBefore->bottom(), 1e-6);
        }
        eyesBefore = eyes, dropBefore = drop;
    }
    // A frame without width gives an empty outline.
    EXPECT_TRUE(MascotBody::path(QRectF(0, 0, 0, 40)).boundingRect().isEmpty());
}

TEST(MascotEyesTest, ClosedLidLeavesASliverWithTiltAndPlaceUnchanged) {
    // The body's design size, so the fit has scale 1 and the gaze offsets below can be read
    // straight off in design units.
    const QRectF rect(0, 0, 193.47, 167.544);
    const QRectF open = MascotEyes{MascotExpression::attentive, 1, {}}.path(rect).boundingRect();
    const QRectF closed = MascotEyes{MascotExpression::attentive, 0, {}}.path(rect).boundingRect();
    EXPECT_GT(closed.height(), 0);
    // Even a shut eye is drawn, as a sliver less than a fifth of the open height and at nearly the
    // same centre.
    EXPECT_LT(closed.height(), 0.2 * open.height());
    EXPECT_NEAR(closed.center().y(), open.center().y(), 2.0);
    EXPECT_NEAR(closed.center().x(), open.center().x(), 0.5);
    // A gaze moves both eyes by the offset, in design units.
    const QRectF looking = MascotEyes{MascotExpression::attentive, 1, {-13, -3}}.path(rect).boundingRect();
    EXPECT_NEAR(looking.left() - open.left(), -13, 0.01);
    EXPECT_NEAR(looking.top() - open.top(), -3, 0.01);
}

TEST(MascotEyesTest, GlanceFollowsTheThinkingCycle) {
    struct Case {
        double phase;
        QPointF gaze;
    };
    // The gaze rests left from 0.24 to 0.3, is raised at 0.51, right at 0.78 and back at the
    // centre by 0.95. A phase beyond the cycle, such as 1.5, gives the centre too.
    const Case cases[] = {{0, {0, 0}},       {0.12, {0, 0}},   {0.24, {-13, -3}}, {0.3, {-13, -3}},
                          {0.51, {0, -2.5}}, {0.78, {13, -2}}, {0.95, {0, 0}},    {1.5, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        const QPointF g = MascotEyes::glance(c.phase);
        EXPECT_NEAR(g.x(), c.gaze.x(), 1e-9);
        EXPECT_NEAR(g.y(), c.gaze.y(), 1e-9);
    }
}

TEST(MascotExpressionTest, RawNamesAreExact) {
    ASSERT_EQ(allMascotExpressions().size(), 14u);
    EXPECT_EQ(allMascotExpressions().front(), MascotExpression::neutral);
    EXPECT_EQ(allMascotExpressions().back(), MascotExpression::stressed);
    // Each name must lead back to its own expression, so two expressions cannot share a name.
    for (MascotExpression e : allMascotExpressions()) EXPECT_EQ(parseMascotExpression(toString(e)), e);
    EXPECT_EQ(parseMascotExpression("happy"), MascotExpression::happy);
    // Parsing neither trims spaces nor ignores case.
    for (const char* wrong : {"Happy", " happy", "happy ", "", "HAPPY"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(parseMascotExpression(wrong), std::nullopt);
    }
}

TEST(MascotFillLevelTest, LevelIsClampedAndRisesFromTheBottom) {
    const QRectF rect(0, 10, 40, 20);
    struct Case {
        double level;
        double top;
    };
    // The frame runs from y 10 to 30, so level 0.5 puts the top at 30 - 0.5 * 20 = 20. At level 0
    // the shape has no height but keeps its bottom edge and full width.
    for (const Case& c : {Case{-0.3, 30}, Case{0, 30}, Case{0.5, 20}, Case{1, 10}, Case{1.7, 10}}) {
        SCOPED_TRACE(c.level);
        const QRectF r = MascotFillLevel{c.level}.path(rect).boundingRect();
        EXPECT_DOUBLE_EQ(r.bottom(), 30);
        EXPECT_DOUBLE_EQ(r.top(), c.top);
        EXPECT_DOUBLE_EQ(r.width(), 40);
    }
}

TEST(MascotHopTest, PoseSquatsJumpsStretchedAndSettles) {
    struct Case {
        double seconds;
        double lift;
        double squash;
    };
    // A positive squash is a squat, a negative one a stretch. The jump peaks at 0.25 s with the
    // full lift of 2, lands squashed at 0.40 s, and a lower bounce follows at 0.53 s before
    // everything returns to zero.
    const Case cases[] = {{0, 0, 0},          {0.08, 0, 0.12}, {0.25, 2, -0.07}, {0.40, 0, 0.09},
                          {0.53, 0.9, -0.03}, {0.65, 0, 0.0},  {0.71, 0, 0},     {2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const MascotHop::Pose pose = MascotHop::poseAt(c.seconds, 2);
        EXPECT_NEAR(pose.lift, c.lift, 1e-9);
        // At 0.65 s only the lift is compared; the squash in that row is not.
        if (c.seconds != 0.65) {
            EXPECT_NEAR(pose.squash, c.squash, 1e-9);
        }
    }
    // At the top of the jump the content is 7 % narrower, 7 % taller and 2 pt up, its bottom centre kept.
    const QRectF rect(0, 0, 17, 15);
    // A squash of -0.07 scales the width by 0.93 and the height by 1.07, about the bottom centre.
    // The lift is then taken off y, so the bottom moves from 15 to 13.
    const QRectF drawn = MascotHop::transform(MascotHop::poseAt(0.25, 2), rect).mapRect(rect);
    EXPECT_NEAR(drawn.width(), 17 * 0.93, 1e-9);
    EXPECT_NEAR(drawn.height(), 15 * 1.07, 1e-9);
    EXPECT_NEAR(drawn.bottom(), 13, 1e-9);
    EXPECT_NEAR(drawn.center().x(), 8.5, 1e-9);
}

TEST(MascotHopTest, CelebratingStartsOneHopAndReduceMotionNone) {
    test::ensureApplication();
    QWidget view;
    bool reduce = false;
    // The hop asks this function about reduce motion instead of keeping a copy, so changing the
    // variable later affects a hop that already exists.
    MascotHop hop(&view, 2, true, false, [&] { return reduce; });
    hop.setCelebrating(false);
    EXPECT_EQ(hop.hops(), 0);
    hop.setCelebrating(true);
    EXPECT_EQ(hop.hops(), 1);
    // Only the change from false to true starts a hop; repeating true adds none.
    hop.setCelebrating(true);
    EXPECT_EQ(hop.hops(), 1);
    hop.setCelebrating(false);
    hop.setCelebrating(true);
    EXPECT_EQ(hop.hops(), 2);
    // Appearing counts as a hop of its own here, on top of the two from celebrating. The second
    // object, built with the two flags the other way round, gets none.
    hop.appeared();
    EXPECT_EQ(hop.hops(), 3);

    MascotHop noAppear(&view, 2, false, true, [&] { return reduce; });
    noAppear.appeared();
    EXPECT_EQ(noAppear.hops(), 0);

    reduce = true;
    hop.setCelebrating(false);
    hop.setCelebrating(true);
    hop.appeared();
    hop.hop();
    // Under reduce motion a new celebration, an appearance and a direct call all leave the count
    // at 3.
    EXPECT_EQ(hop.hops(), 3);
}

TEST(MascotViewTest, BlinkCadenceFollowsMotionAndReduceMotion) {
    struct Case {
        MascotMotion motion;
        bool reduce;
        std::optional<double> interval;
    };
    const Case cases[] = {{MascotMotion::still, false, std::nullopt},    {MascotMotion::breathing, false, 6.5},
                          {MascotMotion::working, false, 2.967},         {MascotMotion::still, true, std::nullopt},
                          {MascotMotion::breathing, true, std::nullopt}, {MascotMotion::working, true, std::nullopt}};
    // No value means no blinking: a still mascot does not blink, and reduce motion stops the other
    // two as well.
    for (const Case& c : cases) EXPECT_EQ(MascotView::blinkInterval(c.motion, c.reduce), c.interval);

    test::ensureApplication();
    MascotView view(MascotExpression::neutral, MascotMotion::still);
    view.resize(80, 70);
    view.show();
    EXPECT_EQ(view.runningBlinkInterval(), std::nullopt);
    EXPECT_EQ(view.lid(), 1);
    view.setReduceMotion(true);
    view.setMotion(MascotMotion::working);
    EXPECT_EQ(view.runningBlinkInterval(), std::nullopt);
    view.setReduceMotion(false);
    // Motion was set to working while reduce motion held the blink back. Lifting it must start the
    // blink at the working interval without another setMotion().
    EXPECT_EQ(view.runningBlinkInterval(), 2.967);
    view.hide();
    EXPECT_EQ(view.runningBlinkInterval(), std::nullopt);
    // Hiding stops the blinking and must leave the eyes open.
    EXPECT_EQ(view.lid(), 1);
}

TEST(ListeningMascotTest, BlinkSwayBobAndStretchFollowTheClock) {
    // Phases are counted from 2001, so a moment whose offset from 2001 is 3.57 s into a 4.2 s cycle
    // has the eyes shut.
    EXPECT_NEAR(ListeningMascot::referenceSeconds(978307200 + 3.57), 3.57, 1e-6);
    // 3.57 / 4.2 is phase 0.85, where the lid is lowest at 0.23. At phase 0.84 it is halfway
    // there: (1 + 0.23) / 2 = 0.615.
    EXPECT_NEAR(ListeningMascot::listeningLid(3.57), 0.23, 1e-9);
    EXPECT_NEAR(ListeningMascot::listeningLid(0.84 * 4.2), 0.615, 1e-9);
    // 42 whole cycles later the lid is the same; the wider tolerance allows for rounding in the
    // larger number.
    EXPECT_NEAR(ListeningMascot::listeningLid(42 * 4.2 + 0.84 * 4.2), 0.615, 1e-6);
    // Just outside the blink, at 0.829 and 0.871, the lid is exactly 1, so the whole blink fits
    // between those phases.
    for (double phase : {0.0, 0.5, 0.829, 0.871, 0.99}) EXPECT_EQ(ListeningMascot::listeningLid(phase * 4.2), 1.0);
    EXPECT_NEAR(ListeningMascot::listeningTilt(0), -7, 1e-9);
    EXPECT_NEAR(ListeningMascot::listeningTilt(0.65), -4.5, 1e-9);
    EXPECT_NEAR(ListeningMascot::thinkingBob(0.5), 1.5, 1e-9);
    EXPECT_NEAR(ListeningMascot::thinkingGaze(0.3 * 3.6).x(), -13, 1e-9);

    const QRectF rect(0, 0, 40, 34);
    const QRectF still = ListeningMascot::voiceStretch(0, rect).mapRect(rect);
    const QRectF loud = ListeningMascot::voiceStretch(1, rect).mapRect(rect);
    // Silence must leave the frame exactly as it was. Full level makes it 41.2 by 36.72 and raises
    // the bottom edge by 0.75.
    EXPECT_EQ(still, rect);
    EXPECT_NEAR(loud.width(), 40 * 1.03, 1e-9);
    EXPECT_NEAR(loud.height(), 34 * 1.08, 1e-9);
    EXPECT_NEAR(loud.bottom(), 34 - 0.75, 1e-9);
}

TEST(ListeningMascotTest, ReduceMotionStopsTheTimeline) {
    test::ensureApplication();
    ListeningMascot mascot;
    mascot.resize(40, 34);
    mascot.show();
    EXPECT_TRUE(mascot.isAnimating());
    mascot.setReduceMotion(true);
    EXPECT_FALSE(mascot.isAnimating());
    // Motion is allowed again before hiding, so the last check can only pass because the widget is
    // hidden.
    mascot.setReduceMotion(false);
    mascot.hide();
    EXPECT_FALSE(mascot.isAnimating());
}

}  // namespace
}  // namespace corvane
