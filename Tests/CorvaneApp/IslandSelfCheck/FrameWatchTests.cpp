// The frame checker's rules, its pixel reading, the faded-layer walk and the layer probe, on
// readings, samples and widgets of the test's own making.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QWidget>
#include <random>

#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/IslandSelfCheck/FrameWatch.hpp"
#include "CorvaneApp/IslandSelfCheck/IslandGeometryProbe.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
using Problem = FrameWatch::Problem;

namespace {

// A compact island that reads as healthy: 300 × 30 drawn in a 960 × 1080 window under a 185 × 24 housing.
FrameWatch::Reading healthy(IslandPresentation presentation) {
    // Fields not set here keep their defaults, and the cases below change them one at a time. Each
    // value must stay clear of the limits, or unrelated cases would report extra problems.
    FrameWatch::Reading r;
    r.presentation = presentation;
    r.kitAgrees = true;
    r.windowPresent = true;
    r.windowVisible = true;
    r.windowAlpha = 1;
    // Centred, since (960 - 300) / 2 = 330. The height of 30 is under the compact limit of 24 + 12
    // = 36, and 200 is over the expanded minimum of 24 + 24 = 48.
    r.shape = QRectF(330, 0, 300, presentation == IslandPresentation::expanded ? 200 : 30);
    r.windowSize = QSizeF(960, 1080);
    r.notchSize = QSizeF(185, 24);
    r.content = 40;
    r.contentBelowBar = 10;
    return r;
}

// A hidden island is checked for kit agreement and nothing else, and an invisible one ends the
// checks early. The remaining rules add their problems in a fixed order, which the vector
// comparison pins along with the contents.
TEST(FrameWatchTest, TheProblemsOfAReadingFollowEachRuleAtItsEdge) {
    using P = IslandPresentation;
    struct Case {
        const char* name;
        P presentation;
        // Edits a fresh healthy reading in place, so a case states just its difference from the
        // healthy state.
        std::function<void(FrameWatch::Reading&)> change;
        std::vector<Problem> expected;
    };
    const std::vector<Case> cases{
        {"healthy compact", P::compact, [](auto&) {}, {}},
        {"healthy expanded", P::expanded, [](auto&) {}, {}},
        {"hidden, kit elsewhere: nothing more is checked",
         P::hidden,
         [](auto& r) {
             r.kitAgrees = false;
             // An unseen window is what hidden asks for, so this adds no problem.
             r.windowVisible = false;
         },
         {Problem::kitDisagrees}},
        {"alpha 0.98 stops the checks",
         P::compact,
         [](auto& r) {
             r.windowAlpha = 0.98;
             // This shape would also be too tall and touch the window's edges, yet invisible is
             // the one problem expected, which shows that the checks stopped.
             r.shape = QRectF(0, 0, 960, 1080);
         },
         {Problem::invisible}},
        {"alpha 0.99 passes", P::compact, [](auto& r) { r.windowAlpha = 0.99; }, {}},
        {"no shape", P::expanded, [](auto& r) { r.shape.reset(); }, {Problem::invisible}},
        {"compact taller than housing + 12",
         P::compact,
         [](auto& r) { r.shape->setHeight(36.5); },
         {Problem::wrongSize}},
        {"... not while hovered",
         P::compact,
         [](auto& r) {
             r.shape->setHeight(36.5);
             r.hovering = true;
         },
         {}},
        {"expanded lower than housing + 24",
         P::expanded,
         [](auto& r) { r.shape->setHeight(47); },
         {Problem::wrongSize}},
        {"expanded with nothing below the bar",
         P::expanded,
         [](auto& r) { r.contentBelowBar = 0; },
         {Problem::blackBox}},
        {"... on glass it is no black box",
         P::expanded,
         [](auto& r) {
             r.contentBelowBar = 0;
             r.glassGround = true;
         },
         {}},
        {"empty compact as wide as housing + 30",
         P::compact,
         [](auto& r) {
             r.content = 0;
             // 185 + 30 = 215 is still allowed for a compact island without content; 216 counts as
             // a black box.
             r.shape->setWidth(215);
         },
         {}},
        {"... one point wider",
         P::compact,
         [](auto& r) {
             r.content = 0;
             r.shape->setWidth(216);
         },
         {Problem::blackBox}},
        {"left edge at 1", P::compact, [](auto& r) { r.shape->moveLeft(1); }, {Problem::clipped}},
        {"left edge at 2", P::compact, [](auto& r) { r.shape->moveLeft(2); }, {}},
        {"bottom at the window's edge",
         P::expanded,
         [](auto& r) { r.shape = QRectF(330, 0, 300, 1079); },
         {Problem::clipped}},
        {"overflow", P::expanded, [](auto& r) { r.overflow = 1.5; }, {Problem::clipped}},
        {"faded layer when expanded",
         P::expanded,
         [](auto& r) { r.fadedLayers = {"QWidget 200x50 0.50"}; },
         {Problem::faded}},
        {"faded layer when compact", P::compact, [](auto& r) { r.fadedLayers = {"QWidget 200x50 0.50"}; }, {}},
        {"everything at once, in order",
         P::expanded,
         [](auto& r) {
             r.kitAgrees = false;
             // One shape breaks two rules: a height of 40 is under 48, and a left edge at 0 is
             // clipped.
             r.shape = QRectF(0, 0, 300, 40);
             r.contentBelowBar = 0;
             r.fadedLayers = {"x"};
         },
         {Problem::kitDisagrees, Problem::wrongSize, Problem::blackBox, Problem::clipped, Problem::faded}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameWatch::Reading reading = healthy(c.presentation);
        c.change(reading);
        EXPECT_EQ(FrameWatch::problems(reading), c.expected);
    }
}

// A jump needs at least three samples, enough travel and a large share of it within one short
// step. Late content means that the height has settled in an expanded island while content is
// still missing. Reduce motion silences the first judgement but not the second.
TEST(FrameWatchTest, MotionProblemsJudgeJumpsAndLateContent) {
    using P = IslandPresentation;
    // Turns heights into samples at even times, 16 ms apart unless told otherwise. With a step of
    // 0.08 the same leap takes long enough not to be a jump.
    const auto series = [](std::vector<double> heights, double step = 0.016, bool content = true) {
        std::vector<FrameWatch::Sample> samples;
        for (std::size_t i = 0; i < heights.size(); ++i) samples.push_back({double(i) * step, heights[i], content});
        return samples;
    };
    // 31 heights from 0 to 150 in steps of 5: the same travel as the jumping case, spread over 30
    // steps.
    std::vector<double> smooth;
    for (int i = 0; i <= 30; ++i) smooth.push_back(i * 5.0);
    struct Case {
        const char* name;
        std::vector<FrameWatch::Sample> samples;
        P presentation;
        bool glass;
        bool reduce;
        std::vector<Problem> expected;
    };
    // The height settles at 200 from the third sample on. The largest step, 100 of 176 travelled,
    // is not reported as a jump.
    auto lateTail = series({24, 100, 200, 200, 200, 200});
    // Content is there in the first settled sample and missing from the three after it, so having
    // had content once does not excuse the later gap.
    for (std::size_t i = 2; i < lateTail.size(); ++i) lateTail[i].hasContent = i == 2;
    auto glassy = series({0, 0, 150, 150});
    // Dropping the samples without content leaves 150 and 150, in which nothing moves. Counted in
    // full, the series would be the jump from the table below.
    glassy[0].hasContent = glassy[1].hasContent = false;
    const std::vector<Case> cases{
        {"two samples", series({0, 150}), P::compact, false, false, {}},
        {"0, 0, 150, 150 jumps", series({0, 0, 150, 150}), P::compact, false, false, {Problem::jump}},
        {"the same travel in small steps", series(smooth), P::compact, false, false, {}},
        {"a travel of 19 never jumps", series({0, 0, 19, 19}), P::compact, false, false, {}},
        {"a slow leap is no jump", series({0, 0, 150, 150}, 0.08), P::compact, false, false, {}},
        {"reduce motion: no jump", series({0, 0, 150, 150}), P::compact, false, true, {}},
        {"on glass only content samples count", glassy, P::expanded, true, false, {}},
        {"late content after the height settled", lateTail, P::expanded, false, false, {Problem::lateContent}},
        {"late content still reported with reduce motion", lateTail, P::expanded, false, true, {Problem::lateContent}},
        {"late content is only judged when expanded", lateTail, P::compact, false, false, {}},
        {"both, jump first",
         [] {
             auto s = std::vector<FrameWatch::Sample>{
                 {0, 0, true}, {0.016, 0, true}, {0.032, 200, false}, {0.048, 200, false}, {0.064, 200, false}};
             return s;
         }(),
         P::expanded,
         false,
         false,
         {Problem::jump, Problem::lateContent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FrameWatch::motionProblems(c.samples, c.presentation, c.glass, c.reduce), c.expected);
    }
}

// Numbers are rounded for the line, so an overflow of 3.4 prints as 3. Without faded layers the
// field reads 0; otherwise it holds the layers themselves, joined by commas. A missing shape
// prints as none.
TEST(FrameWatchTest, DescribeWritesOneLineForAReading) {
    FrameWatch::Reading reading = healthy(IslandPresentation::expanded);
    reading.windowAlpha = 0.5;
    reading.overflow = 3.4;
    EXPECT_EQ(FrameWatch::describe(reading),
              "shape=300x200@330,0 alpha=0.50 visible=yes content=40 below=10 faded=0 overflow=3");
    reading.shape.reset();
    reading.windowVisible = false;
    reading.fadedLayers = {"QWidget 200x50 hidden", "QLabel 300x40 0.20"};
    EXPECT_EQ(FrameWatch::describe(reading),
              "shape=none alpha=0.50 visible=no content=40 below=10 "
              "faded=QWidget 200x50 hidden,QLabel 300x40 0.20 overflow=3");
}

// A black island 300 × 60 at (100, 0) with a white mark below the bar, on a clear 500 × 200 view.
class IslandPicture final : public QWidget {
public:
    // The size is fixed here because the tests count pixels against it.
    IslandPicture() { resize(500, 200); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(100, 0, 300, 60), Qt::black);
        painter.fillRect(QRect(200, 40, 20, 10), Qt::white);
    }
};

TEST(FrameWatchTest, PixelsFindTheDrawnShapeAndTheContentBelowTheBar) {
    // Qt needs an application object before the first widget is constructed, so this call comes
    // first in the tests that use widgets.
    ensureApplication();
    IslandPicture view;
    // Takes the picture from the widget without showing it. The outer optional is empty when there
    // is no picture to take; the shape inside is empty when nothing was drawn.
    const auto pixels = FrameWatch::Pixels::of(view);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->image().size(), QSize(500, 200));
    ASSERT_TRUE(pixels->shape());
    EXPECT_EQ(*pixels->shape(), QRectF(100, 0, 300, 60));
    // The mark: 10 × 5 sampled pixels, all of them below a bar at 30, two rows of them below 44.
    EXPECT_EQ(pixels->content(*pixels->shape(), 30), (FrameWatch::Pixels::Counts{50, 50}));
    EXPECT_EQ(pixels->content(*pixels->shape(), 44), (FrameWatch::Pixels::Counts{50, 20}));
    // A reference pixel outside the picture gives nothing.
    EXPECT_EQ(pixels->content(QRectF(600, 300, 10, 10), 0), (FrameWatch::Pixels::Counts{0, 0}));
    // The top band only.
    const auto band = FrameWatch::Pixels::of(view, 20);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->image().size(), QSize(500, 20));
    EXPECT_EQ(*band->shape(), QRectF(100, 0, 300, 20));
    // Nothing drawn: no shape; nothing wide: no snapshot.
    QWidget clear;
    // A plain widget paints nothing opaque, so there is a picture but no shape in it.
    clear.resize(50, 50);
    const auto empty = FrameWatch::Pixels::of(clear);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->shape());
    QWidget thin;
    thin.resize(0, 50);
    EXPECT_FALSE(FrameWatch::Pixels::of(thin));
}

// The reading by its definition, pixel by pixel on the even grid: what the faster scans must match.
struct PlainReading {
    std::optional<QRectF> shape;
    FrameWatch::Pixels::Counts counts;
};
// Deliberately simple, since it serves as the yardstick: one pass finds the bounds of the visible
// samples, a second counts those that differ in colour from the reference pixel.
PlainReading readPlainly(const QImage& picture, double belowY) {
    // Colours are compared without alpha mixed in. Premultiplied, a full red at alpha 128 would be
    // stored as 128 and look like another colour.
    const QImage straight = picture.convertToFormat(QImage::Format_ARGB32);
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < straight.height(); y += 2)
        for (int x = 0; x < straight.width(); x += 2)
            if (qAlpha(straight.pixel(x, y)) >= 13) {
                // Rows are visited from the top, so the first hit fixes the top and the latest one
                // the bottom. Left and right can still move in any row.
                if (top < 0) top = y;
                bottom = y;
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    PlainReading reading;
    if (top < 0) return reading;
    // The 2 covers the width of the last grid cell: samples from 100 to 398 give 398 - 100 + 2 =
    // 300. In a picture of odd width the shape can therefore end one pixel past the edge, as with
    // a sample at 80 in a width of 81.
    reading.shape = QRectF(left, top, right - left + 2, bottom - top + 2);
    // A reference pixel outside the picture (a shape under 4 pixels high) counts nothing.
    const QPoint at(int(reading.shape->center().x()), int(reading.shape->bottom() - 4));
    if (!straight.rect().contains(at)) return reading;
    const QRgb reference = straight.pixel(at);
    for (int y = 0; y < straight.height(); y += 2)
        for (int x = 0; x < straight.width(); x += 2) {
            const QRgb pixel = straight.pixel(x, y);
            if (qAlpha(pixel) < 13) continue;
            // A pixel matches the ground when all three channels are within 24 of it; one channel
            // further off makes it content.
            if (std::abs(qRed(pixel) - qRed(reference)) <= 24 && std::abs(qGreen(pixel) - qGreen(reference)) <= 24 &&
                std::abs(qBlue(pixel) - qBlue(reference)) <= 24)
                continue;
            ++reading.counts.all;
            // Strictly below: with a bar at 44, a sample in row 44 is counted in the total but not
            // here.
            if (y > int(belowY)) ++reading.counts.below;
        }
    return reading;
}

TEST(FrameWatchTest, PixelsReadAPremultipliedPictureAsItsDefinitionDoes) {
    ensureApplication();
    // Translucent shapes of random colours in pictures of odd and even sizes, some reaching the last
    // row or column, read premultiplied (as a window's backing store holds them) and straight.
    std::mt19937 random(47);
    // The generator starts from a fixed seed, so a failing round comes back when the same build
    // runs again.
    for (int round = 0; round < 60; ++round) {
        const QSize size(std::uniform_int_distribution(1, 81)(random), std::uniform_int_distribution(1, 61)(random));
        QImage premultiplied(size, QImage::Format_ARGB32_Premultiplied);
        premultiplied.fill(Qt::transparent);
        QPainter painter(&premultiplied);
        // Zero shapes is a valid draw and covers the picture without any visible pixel.
        for (int shapes = std::uniform_int_distribution(0, 4)(random); shapes > 0; --shapes) {
            const int x = std::uniform_int_distribution(0, size.width() - 1)(random);
            const int y = std::uniform_int_distribution(0, size.height() - 1)(random);
            const QColor colour(
                std::uniform_int_distribution(0, 255)(random), std::uniform_int_distribution(0, 255)(random),
                std::uniform_int_distribution(0, 255)(random), std::uniform_int_distribution(0, 255)(random));
            // The sizes are limited to what remains right of x and below y, so a rectangle stays
            // inside the picture and can still touch its last row or column.
            painter.fillRect(QRect(x, y, std::uniform_int_distribution(1, size.width() - x)(random),
                                   std::uniform_int_distribution(1, size.height() - y)(random)),
                             colour);
        }
        // Painting has to be finished before the image is read and converted; until then the
        // painter still holds it.
        painter.end();
        // The upper end equals the height, where no row lies below the bar.
        const double belowY = std::uniform_int_distribution(0, size.height())(random);
        const PlainReading expected = readPlainly(premultiplied, belowY);
        // Both formats are held to one expected reading, so how a picture is stored must not
        // change the result.
        for (const QImage& picture : {premultiplied, premultiplied.convertToFormat(QImage::Format_ARGB32)}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << size.width() << "x" << size.height()
                                            << (picture.format() == QImage::Format_ARGB32 ? " straight" : ""));
            const FrameWatch::Pixels pixels(picture, 1);
            // Stops the test at the first differing shape, since the content counts depend on it.
            ASSERT_EQ(pixels.shape(), expected.shape);
            if (expected.shape) {
                EXPECT_EQ(pixels.content(*expected.shape, belowY), expected.counts);
            }
        }
    }
}

// Widgets from 120 × 40 count as large here, and an opacity of 0.94 is faded where 0.95 is not.
// Nothing is ever shown, yet a widget is reported as hidden just when hide() was called on it.
TEST(FrameWatchTest, TheFadedLayerWalkRecordsLargeFadedOrHiddenLayersAndSkipsBelowThem) {
    ensureApplication();
    QWidget root;
    root.resize(600, 400);
    const auto child = [](QWidget* parent, int width, int height, const char* name = nullptr) {
        auto* widget = new QWidget(parent);
        widget->resize(width, height);
        if (name) widget->setObjectName(QString::fromUtf8(name));
        return widget;
    };
    // The widget takes ownership of its effect, so nothing has to be deleted.
    const auto fade = [](QWidget* widget, double opacity) {
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(opacity);
        widget->setGraphicsEffect(effect);
    };
    QWidget* narrow = child(&root, 119, 100);  // faded but too narrow: walked through
    fade(narrow, 0.5);
    // Large and hidden itself, so it is recorded although its parent is not.
    QWidget* below = child(narrow, 300, 60);
    below->hide();
    QWidget* hidden = child(&root, 120, 40);
    hidden->hide();
    child(hidden, 300, 300)->hide();  // under a recorded layer: not visited
    QWidget* faint = child(&root, 200, 50);
    fade(faint, 0.94);
    QWidget* almost = child(&root, 200, 50);
    fade(almost, 0.95);
    // A small hidden layer is walked through; what lies under it is not hidden of its own.
    QWidget* smallHidden = child(&root, 100, 30);
    smallHidden->hide();
    child(smallHidden, 400, 80);
    // The list runs from the last sibling to the first: the faint one, the hidden one, then the
    // widget found beneath the narrow one.
    EXPECT_EQ(FrameWatch::fadedLayers(root),
              (std::vector<std::string>{"QWidget 200x50 0.94", "QWidget 120x40 hidden", "QWidget 300x60 hidden"}));
}

// A parent with a layout: a hidden widget the layout holds (in a nested layout too) is a layer
// switched off; one taken out of the layout and kept hidden for later is no part of the picture.
TEST(FrameWatchTest, TheFadedLayerWalkLeavesOutWidgetsKeptAsideFromTheLayout) {
    ensureApplication();
    QWidget root;
    auto* stack = new QVBoxLayout(&root);
    auto* row = new QHBoxLayout;
    stack->addLayout(row);
    // All three are children of root with the same fixed size, so whether the layout holds them is
    // what separates them. The object names do not appear in the records, which use the class
    // name.
    const auto sized = [&root](const char* name) {
        auto* widget = new QWidget(&root);
        widget->setObjectName(QString::fromUtf8(name));
        widget->setFixedSize(200, 50);
        return widget;
    };
    QWidget* held = sized("held");
    stack->addWidget(held);
    QWidget* nested = sized("nested");
    row->addWidget(nested);
    QWidget* keptAside = sized("keptAside");
    stack->addWidget(keptAside);
    root.resize(600, 400);
    // The window is never shown, so the layout is run by hand.
    stack->activate();
    // Takes the widget out of the layout but leaves it a child of root, so the list of children
    // alone cannot tell it from the other two.
    stack->removeWidget(keptAside);
    for (QWidget* each : {held, nested, keptAside}) each->hide();
    new QWidget(keptAside);  // nothing under a kept widget is visited either
    EXPECT_EQ(FrameWatch::fadedLayers(root),
              (std::vector<std::string>{"QWidget 200x50 hidden", "QWidget 200x50 hidden"}));
    // Placed again and still hidden, it counts.
    stack->addWidget(keptAside);
    EXPECT_EQ(FrameWatch::fadedLayers(root).size(), 3u);
}

// The first line sums up the pixels. After it come either one "layers ok" line or a line for each
// abnormal layer, with the masks last. Layer names give the path by child index, so L.1 is the
// second child of the content.
TEST(FrameWatchTest, TheLayerProbeDescribesPixelsAndAbnormalLayers) {
    ensureApplication();
    // A missing window and a window without any child give the same single line.
    EXPECT_EQ(LayerProbe::report(nullptr), (std::vector<std::string>{"probe: no contentView"}));
    QWidget window;
    window.resize(500, 200);
    EXPECT_EQ(LayerProbe::report(&window), (std::vector<std::string>{"probe: no contentView"}));
    auto* content = new IslandPicture;
    content->setParent(&window);
    auto* card = new QWidget(content);
    // Lies below the island and paints nothing, so it adds to the layers walked without changing
    // the pixel counts.
    card->setGeometry(10, 70, 50, 20);
    auto lines = LayerProbe::report(&window);
    ASSERT_EQ(lines.size(), 2u);
    // Every third row and column of 500 × 200: the island's 100 × 20 samples, 7 × 3 of them white.
    EXPECT_EQ(lines[0], "pixels opaque=2000 lit=21 of 500x200/9");
    EXPECT_EQ(lines[1], "layers ok, walked 2, masks: none");

    card->hide();
    (new QWidget(card))->setGeometry(2, 2, 20, 10);  // under the hidden card, not hidden itself
    auto* faded = new QWidget(content);
    faded->setGeometry(5, 6, 30, 40);
    auto* effect = new QGraphicsOpacityEffect(faded);
    effect->setOpacity(0.25);
    faded->setGraphicsEffect(effect);
    faded->setMask(QRegion(0, 0, 10, 10));
    lines = LayerProbe::report(&window);
    // Guards the indexing below and prints the lines if their number is wrong.
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[1], "layer L.0 QWidget o=1.000 HIDDEN f=10,70 50x20");
    EXPECT_EQ(lines[2], "layer L.1 QWidget o=0.250 f=5,6 30x40");
    // Gives the widget's position with the mask's own size, 10 × 10 rather than 30 × 40. The
    // opacity here is 1.00, not the widget's 0.25.
    EXPECT_EQ(lines[3], "masks: L.1 mask f=5,6 10x10 o=1.00");
}

// With the visible frame starting at 24 and no safe area, the housing takes its height of 24 from
// the top panel. Without a panel window the report still describes the screen and ends with a
// placeholder.
TEST(FrameWatchTest, TheGeometryReportNamesThePanelAndAnyClipping) {
    ensureApplication();
    ScreenFacts screen;
    screen.frame = {0, 0, 1920, 1080};
    screen.visibleFrame = {0, 24, 1920, 1056};
    EXPECT_EQ(IslandGeometryProbe::report("compact", screen, nullptr),
              "geometry [compact] screen=1920.0×1080.0 notch=185.0×24.0 safeAreaTop=0.0 foreignInset=24.0 "
              "total=24.0 hostPanelHeight=1080.0\n  panel <none>");
    PanelWindow panel(false);
    panel.setGeometry(480, 0, 960, 300);
    panel.setLevel(25);
    auto* content = new QWidget(&panel);
    content->setMinimumHeight(340);
    // The content asks for 340 in a panel 300 high. The line is matched up to contentWants=, and
    // the whole report is printed if that text is not found.
    const std::string text = IslandGeometryProbe::report("expanded", screen, &panel);
    EXPECT_NE(text.find("\n  panel origin=(480.0, 0.0) size=960.0×300.0 topGap=0.0 level=25 contentWants="),
              std::string::npos)
        << text;
    content->setMinimumHeight(0);
    // 100 fits into the panel's 300, so the report must not mention clipping.
    content->setFixedHeight(100);
    EXPECT_EQ(IslandGeometryProbe::report("expanded", screen, &panel).find("CLIPPED"), std::string::npos);
}

}  // namespace
