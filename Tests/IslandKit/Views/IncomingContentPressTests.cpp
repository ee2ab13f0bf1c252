// A press on the open island while its content is still coming in as a shrunken picture: it goes
// to what the picture shows under the pointer, offscreen through the window like a real click.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "IslandKit/Views/ContentTransition.hpp"
#include "IslandKit/Views/IslandView.hpp"
#include "Support/Pictures/IslandPicture.hpp"

namespace corvane {
namespace {

// A place in the content that counts how often the pointer comes onto it.
class HoverSpot final : public QWidget {
public:
    using QWidget::QWidget;
    int entered = 0;

protected:
    void enterEvent(QEnterEvent*) override { ++entered; }
};

// The open content: 400 × 200 points with one button in its lower half and a spot above it.
class IncomingPad final : public QWidget {
public:
    IncomingPad() {
        button = new QPushButton(QStringLiteral("Approve"), this);
        button->setGeometry(150, 120, 100, 40);
        spot = new HoverSpot(this);
        spot->setGeometry(20, 10, 80, 40);
    }
    QSize sizeHint() const override { return {400, 200}; }
    QPushButton* button;
    HoverSpot* spot;
};

struct IncomingPressCase {
    const char* name;
    // Where the press lands, in the content's own points: on the button where the picture shows
    // it, or where the hidden live button stands, which the picture shows nothing at.
    bool atThePicture;
    bool clicks;
};

void PrintTo(const IncomingPressCase& c, std::ostream* out) { *out << c.name; }

class IncomingContentPressTest : public ::testing::TestWithParam<IncomingPressCase> {
protected:
    static void SetUpTestSuite() { test::ensurePictureApplication(); }
};

TEST_P(IncomingContentPressTest, APressGoesWhereThePictureShowsIt) {
    const IncomingPressCase& c = GetParam();
    auto* pad = new IncomingPad;
    auto island = test::picturePresenter(PanelHoverBehavior::increaseShadow(), PanelStyle::automatic(), pad,
                                         test::solidWidget(Qt::green, {60, 12}), test::solidWidget(Qt::blue, {20, 12}));
    island->notchlessCutout = [](const PanelScreen&) { return std::optional<QSizeF>(QSizeF(185, 24)); };
    int clicked = 0;
    QObject::connect(pad->button, &QPushButton::clicked, [&] { ++clicked; });

    island->expand(test::pictureScreen());
    ASSERT_TRUE(island->window());
    auto* view = island->window()->findChild<IslandView*>();
    ASSERT_TRUE(view);
    auto* transition = view->findChild<SnapshotTransition*>();
    ASSERT_TRUE(transition);
    ASSERT_EQ(transition->content(), pad) << "the content comes in as a picture";
    EXPECT_TRUE(island->contentMoving());
    EXPECT_FALSE(pad->isVisible());

    // Held about half way in, where the picture is still clearly shrunk: the motion is put at
    // the first millisecond that far, and stays there.
    auto* motion = transition->findChild<MotionAnimation*>();
    ASSERT_TRUE(motion);
    for (int ms = 0; ms < motion->duration() && transition->fraction() < 0.4; ++ms) motion->setCurrentTime(ms);
    motion->pause();
    const double fraction = transition->fraction();
    ASSERT_GT(fraction, 0.1);
    ASSERT_LT(fraction, 0.95);

    const ScaleModifier ends = ContentTransition::fadeScaleBlur().scale;
    const ScaleModifier now{ends.xScale + (1 - ends.xScale) * fraction, ends.yScale + (1 - ends.yScale) * fraction,
                            ends.anchor};
    const QRectF place(view->width() / 2.0 - 200, 24, 400, 200);
    const QPointF buttonCentre = place.topLeft() + QRectF(pad->button->geometry()).center();
    const QPointF at = c.atThePicture ? now.transform(place).map(buttonCentre) : buttonCentre;
    const QPoint inWindow = view->mapTo(island->window(), at.toPoint());
    // Through the window, as the window system hands a click over: the widget under the press
    // takes it and every event until the release.
    QWindow* window = island->window()->windowHandle();
    ASSERT_TRUE(window);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
    // While the button is held the pressed widget is the one under the pointer, as after a press
    // on the still island: it is down and the pointer is on it.
    EXPECT_EQ(pad->button->isDown(), c.clicks);
    EXPECT_EQ(pad->button->underMouse(), c.clicks);
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);

    EXPECT_EQ(clicked, c.clicks ? 1 : 0);
    if (c.atThePicture) {
        // The press landed the content: it is live now and the island holds still.
        EXPECT_EQ(transition->content(), nullptr);
        EXPECT_TRUE(pad->isVisible());
        EXPECT_FALSE(island->contentMoving());

        // After that press the pointer is seen as after any other: a move onto another widget
        // enters it, and a press on the button where it now stands clicks it once more.
        const QPoint spotInWindow = pad->spot->mapTo(island->window(), pad->spot->rect().center());
        QTest::mouseMove(window, spotInWindow);
        EXPECT_EQ(pad->spot->entered, 1);
        EXPECT_FALSE(pad->button->underMouse());
        const QPoint buttonInWindow = pad->button->mapTo(island->window(), pad->button->rect().center());
        QTest::mouseMove(window, buttonInWindow);
        EXPECT_TRUE(pad->button->underMouse());
        QTest::mousePress(window, Qt::LeftButton, {}, buttonInWindow);
        QTest::mouseRelease(window, Qt::LeftButton, {}, buttonInWindow);
        EXPECT_EQ(clicked, 2);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Island, IncomingContentPressTest,
                         ::testing::Values(IncomingPressCase{"OnThePictureOfTheButton", true, true},
                                           // The picture reaches only part of the way down: below it lies nothing of
                                           // the content, and the button hidden there takes nothing.
                                           IncomingPressCase{"WhereTheHiddenButtonStands", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
