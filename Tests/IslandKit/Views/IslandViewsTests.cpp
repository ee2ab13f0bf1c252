// The island's drawing, offscreen: the notch outline, the shadow table, the notch layout, and
// pictures of each face at scale 2 with the pinned fonts.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <QPointer>

#include "IslandKit/Views/FloatingIslandView.hpp"
#include "IslandKit/Views/IslandContentView.hpp"
#include "IslandKit/Views/IslandShape.hpp"
#include "IslandKit/Views/IslandView.hpp"
#include "Support/Pictures/IslandPicture.hpp"

namespace corvane {
namespace {

using Kind = IslandShape::Segment::Kind;

struct OutlineCase {
    double top, bottom;
    QRectF rect;
    std::vector<IslandShape::Segment> expected;
};

TEST(IslandShapeTest, OutlinePointsForSeveralRadiusPairs) {
    const std::vector<OutlineCase> cases = {
        // Both radii 0: the plain rectangle (the curves collapse onto its corners).
        {0,
         0,
         {0, 0, 100, 40},
         {{Kind::move, {0, 0}, {}},
          {Kind::quad, {0, 0}, {0, 0}},
          {Kind::line, {0, 40}, {}},
          {Kind::quad, {0, 40}, {0, 40}},
          {Kind::line, {100, 40}, {}},
          {Kind::quad, {100, 40}, {100, 40}},
          {Kind::line, {100, 0}, {}},
          {Kind::quad, {100, 0}, {100, 0}},
          {Kind::line, {0, 0}, {}}}},
        // Sides 6 in from the edges, the bottom edge from minX + 20 to maxX − 20.
        {6,
         14,
         {10, 0, 212, 32},
         {{Kind::move, {10, 0}, {}},
          {Kind::quad, {16, 6}, {16, 0}},
          {Kind::line, {16, 18}, {}},
          {Kind::quad, {30, 32}, {16, 32}},
          {Kind::line, {202, 32}, {}},
          {Kind::quad, {216, 18}, {216, 32}},
          {Kind::line, {216, 6}, {}},
          {Kind::quad, {222, 0}, {216, 0}},
          {Kind::line, {10, 0}, {}}}},
        {15,
         20,
         {0, 0, 460, 239},
         {{Kind::move, {0, 0}, {}},
          {Kind::quad, {15, 15}, {15, 0}},
          {Kind::line, {15, 219}, {}},
          {Kind::quad, {35, 239}, {15, 239}},
          {Kind::line, {425, 239}, {}},
          {Kind::quad, {445, 219}, {445, 239}},
          {Kind::line, {445, 15}, {}},
          {Kind::quad, {460, 0}, {445, 0}},
          {Kind::line, {0, 0}, {}}}},
        // Radii larger than the rectangle: the segments cross, nothing is clamped.
        {30,
         40,
         {0, 0, 100, 20},
         {{Kind::move, {0, 0}, {}},
          {Kind::quad, {30, 30}, {30, 0}},
          {Kind::line, {30, -20}, {}},
          {Kind::quad, {70, 20}, {30, 20}},
          {Kind::line, {30, 20}, {}},
          {Kind::quad, {70, -20}, {70, 20}},
          {Kind::line, {70, 30}, {}},
          {Kind::quad, {100, 0}, {70, 0}},
          {Kind::line, {0, 0}, {}}}},
    };
    for (const OutlineCase& c : cases) {
        const IslandShape shape{c.top, c.bottom};
        EXPECT_EQ(shape.segments(c.rect), c.expected) << c.top << "/" << c.bottom;
        const QPainterPath path = shape.path(c.rect);
        if (c.top == 0 && c.bottom == 0) {
            // Qt drops the empty curves: what is left is the rectangle itself.
            EXPECT_EQ(path.boundingRect(), c.rect);
            EXPECT_EQ(path.toFillPolygon().boundingRect(), c.rect);
            EXPECT_EQ(path.elementCount(), 5);
            continue;
        }
        // The path goes through every end point; each quadratic curve becomes one cubic in Qt.
        int element = 0;
        for (const auto& segment : c.expected) {
            if (segment.kind == Kind::quad) element += 2;
            ASSERT_LT(element, path.elementCount());
            EXPECT_EQ(QPointF(path.elementAt(element)), segment.to) << c.top << "/" << c.bottom << " #" << element;
            ++element;
        }
        EXPECT_EQ(element, path.elementCount());
    }
    // Both radii move together.
    EXPECT_EQ((IslandShape{6, 14}.interpolated({15, 20}, 0.5)), (IslandShape{10.5, 17}));
}

TEST(IslandShadowTest, SixStateAndHoverRows) {
    struct Row {
        PanelState state;
        bool hovering;
        IslandShadow shadow;
    };
    const Row rows[] = {
        {PanelState::expanded, false, {0.5, 10}}, {PanelState::expanded, true, {0.8, 20}},
        {PanelState::compact, false, {0, 10}},    {PanelState::compact, true, {0.8, 20}},
        {PanelState::hidden, false, {0, 0}},      {PanelState::hidden, true, {0.8, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IslandShadow::of(row.state, PanelHoverBehavior::increaseShadow(), row.hovering), row.shadow)
            << toString(row.state) << " " << row.hovering;
        // Without the option hovering boosts nothing.
        const IslandShadow plain = IslandShadow::of(row.state, PanelHoverBehavior::keepVisible(), row.hovering);
        EXPECT_EQ(plain, IslandShadow::of(row.state, PanelHoverBehavior(), false));
        EXPECT_LE(plain.opacity, 0.5);
        EXPECT_LE(plain.radius, 10);
    }
}

TEST(IslandLayoutTest, SizesAndShiftsOfEachFace) {
    struct Case {
        const char* name;
        IslandLayout::Input in;
        QSizeF island;
        double xOffset;
        IslandShape shape;
        double minWidth;
    };
    using S = PanelState;
    const QSizeF notch(200, 32);
    const Case cases[] = {
        // 40 and 100 wide sides: the row is 340, the island 352, shifted 30 to the right.
        {"compact hovered",
         {S::compact, PanelStyle::automatic(), notch, 32, true, true, true, 40, 100, {}},
         {352, 32},
         30,
         {6, 14},
         212},
        {"compact both off",
         {S::compact, PanelStyle::automatic(), notch, 32, false, false, false, 0, 0, {}},
         {212, 32},
         0,
         {6, 14},
         212},
        // Hovering while compact grows the row to the menu bar's height.
        {"compact tall bar",
         {S::compact, PanelStyle::automatic(), notch, 40, true, true, true, 40, 100, {}},
         {352, 40},
         30,
         {6, 14},
         212},
        {"hidden",
         {S::hidden, PanelStyle::automatic(), notch, 32, false, false, false, 40, 100, {}},
         {212, 32},
         0,
         {6, 14},
         212},
        {"expanded notch 10/18",
         {S::expanded, PanelStyle::notch(10, 18), notch, 32, false, false, false, 40, 100, {400, 200}},
         {450, 247},
         0,
         {10, 18},
         220},
        {"expanded auto, narrow",
         {S::expanded, PanelStyle::automatic(), notch, 32, true, false, false, 40, 100, {20, 10}},
         {230, 57},
         0,
         {15, 20},
         230},
    };
    for (const Case& c : cases) {
        const IslandLayout layout = IslandLayout::of(c.in);
        EXPECT_EQ(layout.island, c.island) << c.name;
        EXPECT_EQ(layout.xOffset, c.xOffset) << c.name;
        EXPECT_EQ(layout.shape, c.shape) << c.name;
        EXPECT_EQ(layout.minWidth, c.minWidth) << c.name;
    }
}

class IslandPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensurePictureApplication(); }

    static std::unique_ptr<IslandPanel> presenter(PanelStyle style, QSize expanded = {400, 200}) {
        auto made = test::picturePresenter(PanelHoverBehavior::increaseShadow(), style,
                                           test::solidWidget(QColor(0xe0, 0x40, 0x40), expanded),
                                           test::solidWidget(QColor(0x40, 0xc0, 0x40), {60, 12}),
                                           test::solidWidget(QColor(0x40, 0x80, 0xe0), {20, 12}));
        return made;
    }
    static auto cutout() {
        return [](const PanelScreen&) { return std::optional<QSizeF>(QSizeF(185, 24)); };
    }
};

test::PictureOptions framed(double margin, ColorScheme scheme = ColorScheme::dark,
                            std::optional<QRectF> area = std::nullopt) {
    test::PictureOptions options;
    options.margin = margin;
    options.scheme = scheme;
    options.area = area;
    return options;
}

bool nearColour(const QColor& seen, const QColor& wanted, int tolerance = 3) {
    return std::abs(seen.red() - wanted.red()) <= tolerance && std::abs(seen.green() - wanted.green()) <= tolerance &&
           std::abs(seen.blue() - wanted.blue()) <= tolerance && std::abs(seen.alpha() - wanted.alpha()) <= tolerance;
}

TEST_F(IslandPictureTest, HiddenFaceIsTheBareNotchWithRoundedBottomCorners) {
    auto island = presenter(PanelStyle::automatic());
    island->notchlessCutout = cutout();
    const test::IslandPicture picture = test::pictureOf(*island, test::pictureScreen(), PanelState::hidden);
    test::savePicture(picture, "island-hidden");
    ASSERT_FALSE(picture.image.isNull());
    // 197 × 24 points, at scale 2.
    EXPECT_EQ(picture.island.width(), 197);
    EXPECT_EQ(picture.island.height(), 24);
    EXPECT_EQ(picture.image.size(), QSize(394, 48));
    const double left = picture.island.left(), right = picture.island.right();
    EXPECT_TRUE(nearColour(picture.at(left + 98, 12), Qt::black));
    EXPECT_GT(picture.at(left + 4, 0.25).alpha(), 200) << "the top flares out to the edges";
    EXPECT_GT(picture.at(right - 4, 0.25).alpha(), 200) << "the top flares out to the edges";
    EXPECT_EQ(picture.at(left + 0.75, 23.75).alpha(), 0) << "bottom-left corner";
    EXPECT_EQ(picture.at(right - 0.75, 23.75).alpha(), 0) << "bottom-right corner";
    EXPECT_EQ(picture.at(left + 8, 23.5).alpha(), 0) << "inside the bottom radius";
    EXPECT_TRUE(nearColour(picture.at(left + 25, 23.5), Qt::black));
}

// A repaint of part of the island (a glyph that changed) gives the pixels a repaint of the whole
// would: inside the outline's straight middle the fill needs none of its curves, and across an
// edge or a corner it keeps them.
TEST_F(IslandPictureTest, ARepaintOfPartOfTheIslandGivesThePixelsOfAWholeOne) {
    struct Row {
        const char* name;
        PanelState state;
        // The repainted rectangle, from the island's top left, in points.
        QRect part;
    } rows[] = {
        {"closed, the middle", PanelState::compact, QRect(88, 2, 20, 6)},
        {"closed, across the bottom left corner", PanelState::compact, QRect(-2, 14, 20, 14)},
        {"closed, across the top's flare", PanelState::compact, QRect(-4, -2, 16, 8)},
        {"open, the margin beside the content", PanelState::expanded, QRect(17, 60, 10, 40)},
        {"open, across the bottom right corner", PanelState::expanded, QRect(430, 220, 40, 30)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto island = presenter(PanelStyle::automatic());
        island->notchlessCutout = cutout();
        const test::IslandPicture whole = test::pictureOf(*island, test::pictureScreen(), row.state, framed(8));
        ASSERT_FALSE(whole.image.isNull());
        auto* root = island->window()->findChild<IslandContentView*>();
        const QRect part = row.part.translated(whole.island.topLeft().toPoint());
        QImage image(whole.image.size(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.translate(QPointF(part.topLeft()) - whole.area.topLeft());
            root->render(&painter, QPoint(), QRegion(part), QWidget::DrawChildren);
        }
        int differing = 0, compared = 0;
        // The part's device pixels in both pictures: the island may stand between whole points.
        const QRect pixels(((QPointF(part.topLeft()) - whole.area.topLeft()) * 2).toPoint(), part.size() * 2);
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (!image.rect().contains(x, y)) continue;
                ++compared;
                differing += image.pixel(x, y) != whole.image.pixel(x, y);
            }
        EXPECT_GT(compared, 0);
        EXPECT_EQ(differing, 0) << "of " << compared << " pixels";
    }
}

TEST_F(IslandPictureTest, ExpandedNotchFaceShowsItsContentBelowTheNotch) {
    auto island = presenter(PanelStyle::automatic());
    island->notchlessCutout = cutout();
    const test::IslandPicture picture =
        test::pictureOf(*island, test::pictureScreen(), PanelState::expanded, framed(30));
    test::savePicture(picture, "island-expanded-notch");
    EXPECT_EQ(picture.island.width(), 460);
    EXPECT_EQ(picture.island.height(), 239);
    const double centre = picture.island.center().x();
    EXPECT_TRUE(nearColour(picture.at(centre, 12), Qt::black));
    EXPECT_TRUE(nearColour(picture.at(centre, 24.5), QColor(0xe0, 0x40, 0x40))) << "content starts at 24";
    EXPECT_TRUE(nearColour(picture.at(centre, 23.5), Qt::black));
    EXPECT_TRUE(nearColour(picture.at(centre - 199.5, 100), QColor(0xe0, 0x40, 0x40)));
    EXPECT_TRUE(nearColour(picture.at(centre - 201, 100), Qt::black));
    // The shadow darkens the transparent area below: black at partial opacity.
    const QColor below = picture.at(centre, 239 + 6);
    EXPECT_GT(below.alpha(), 5);
    EXPECT_LT(below.alpha(), 128);
    // Inside the notch the default foreground is white, whatever the scheme; the light scheme draws
    // the same island.
    auto* root = island->window()->findChild<IslandContentView*>();
    EXPECT_EQ(root->face()->palette().color(QPalette::WindowText), QColor(Qt::white));
    const test::IslandPicture light =
        test::pictureOf(*island, test::pictureScreen(), PanelState::expanded, framed(30, ColorScheme::light));
    test::savePicture(light, "island-expanded-notch-light");
    EXPECT_EQ(light.image, picture.image);
}

TEST_F(IslandPictureTest, ExpandedContentThatRisesBesideTheHousingStartsAtTheIslandsTop) {
    auto island = presenter(PanelStyle::automatic());
    island->notchlessCutout = cutout();
    PanelEnvironment::setRisesBesideHousing(island->expandedContent(), true);
    const test::IslandPicture picture =
        test::pictureOf(*island, test::pictureScreen(), PanelState::expanded, framed(30));
    test::savePicture(picture, "island-expanded-rises");
    // The content's 200 points reach from the top: the island is 24 points shorter than with the
    // content under the housing.
    EXPECT_EQ(picture.island.width(), 460);
    EXPECT_EQ(picture.island.height(), 239 - 24);
    const double centre = picture.island.center().x();
    EXPECT_TRUE(nearColour(picture.at(centre, 0.5), QColor(0xe0, 0x40, 0x40))) << "content starts at 0";
    EXPECT_TRUE(nearColour(picture.at(centre, 199.5), QColor(0xe0, 0x40, 0x40)));
    EXPECT_TRUE(nearColour(picture.at(centre, 200.5), Qt::black));
}

TEST_F(IslandPictureTest, FloatingCardInBothSchemes) {
    struct Scheme {
        ColorScheme scheme;
        const char* name;
        QColor fill;
        QColor border;  // quaternary foreground over the fill
    };
    const Scheme schemes[] = {
        {ColorScheme::dark, "dark", QColor::fromRgbF(0.118f, 0.118f, 0.125f),
         QColor::fromRgbF(0.118f * 0.82f + 0.18f, 0.118f * 0.82f + 0.18f, 0.125f * 0.82f + 0.18f)},
        {ColorScheme::light, "light", QColor::fromRgbF(0.965f, 0.965f, 0.969f),
         QColor::fromRgbF(0.965f * 0.82f, 0.965f * 0.82f, 0.969f * 0.82f)},
    };
    for (const Scheme& s : schemes) {
        auto island = presenter(PanelStyle::automatic(), {300, 60});
        const test::IslandPicture picture =
            test::pictureOf(*island, test::pictureScreen(), PanelState::expanded, framed(25, s.scheme));
        test::savePicture(picture, std::string("island-floating-") + s.name);
        // 24 pt of top panel, then the 20-pt margin: the border begins at 44.
        EXPECT_EQ(picture.island.top(), 44) << s.name;
        EXPECT_EQ(picture.island.size(), QSizeF(330, 90)) << s.name;
        const double centre = picture.island.center().x();
        EXPECT_TRUE(nearColour(picture.at(centre, 44.25), s.border, 6))
            << s.name << " border " << picture.at(centre, 44.25).name().toStdString();
        EXPECT_TRUE(nearColour(picture.at(centre, 50), s.fill)) << s.name;
        EXPECT_TRUE(nearColour(picture.at(centre, 80), QColor(0xe0, 0x40, 0x40))) << s.name << " content";
        // The rounded corner leaves the very corner of the card empty of fill.
        EXPECT_LT(picture.at(picture.island.left() + 1, 45).alpha(), 255) << s.name;
        // Compact and hidden show no card at all.
        for (PanelState state : {PanelState::compact, PanelState::hidden}) {
            auto other = presenter(PanelStyle::automatic(), {300, 60});
            const test::IslandPicture none =
                test::pictureOf(*other, test::pictureScreen(), state, framed(0, s.scheme, QRectF(0, 0, 960, 300)));
            if (none.image.isNull()) continue;  // compact on a floating screen hides without a window
            bool clear = true;
            for (int y = 0; y < none.image.height() && clear; y += 4)
                for (int x = 0; x < none.image.width() && clear; x += 4) clear = qAlpha(none.image.pixel(x, y)) == 0;
            EXPECT_TRUE(clear) << s.name << " " << toString(state);
        }
    }
}

// A content that rises beside the housing keeps its rise on the card: its top band stands above the
// card's 15-pt clear band, the card counts only the rest, and what would stand out is clipped.
TEST_F(IslandPictureTest, FloatingCardKeepsTheRiseOfAContentBesideTheHousing) {
    auto island = presenter(PanelStyle::automatic(), {300, 60});
    PanelEnvironment::setRisesBesideHousing(island->expandedContent(), true);
    const test::IslandPicture picture =
        test::pictureOf(*island, test::pictureScreen(), PanelState::expanded, framed(25));
    test::savePicture(picture, "island-floating-rises");
    EXPECT_EQ(picture.island.top(), 44);
    // 60 points of content less the 24-point rise, with the clear band above and below.
    EXPECT_EQ(picture.island.size(), QSizeF(330, 60 - 24 + 30));
    const double centre = picture.island.center().x();
    const double top = picture.island.top();
    // The content begins 24 - 15 points above the card and fills it to 15 points above its bottom.
    EXPECT_TRUE(nearColour(picture.at(centre, top + 2), QColor(0xe0, 0x40, 0x40)));
    EXPECT_TRUE(nearColour(picture.at(centre, top + 60 - 9 - 0.5), QColor(0xe0, 0x40, 0x40)));
    EXPECT_FALSE(nearColour(picture.at(centre, top + 60 - 9 + 0.5), QColor(0xe0, 0x40, 0x40)));
    // Nothing of it shows above the card.
    for (double y : {top - 1.5, top - 5, top - 8.5})
        EXPECT_FALSE(nearColour(picture.at(centre, y), QColor(0xe0, 0x40, 0x40), 60)) << y;
}

// The card's 20-pt margin is part of the card for the pointer.
TEST_F(IslandPictureTest, FloatingCardMarginCountsAsTheCard) {
    auto island = presenter(PanelStyle::floating(12), {300, 60});
    const test::IslandPicture picture = test::pictureOf(*island, test::pictureScreen(), PanelState::expanded);
    auto* root = island->window()->findChild<IslandContentView*>();
    ASSERT_NE(root, nullptr);
    const QPointF card = picture.island.topLeft() - root->face()->pos();
    struct Point {
        QPointF at;
        bool hovering;
    };
    for (const Point& p : {Point{card + QPointF(-19, 10), true}, Point{card + QPointF(10, -19), true},
                           Point{card + QPointF(-21, 10), false}, Point{card + QPointF(10, 10), true}}) {
        root->face()->pointerAt(p.at);
        EXPECT_EQ(island->isHovering(), p.hovering) << p.at.x() << "," << p.at.y();
    }
    EXPECT_EQ(static_cast<FloatingIslandView*>(root->face())->cornerRadius(), 12);
}

// A screen or top-panel change rebuilds the window while the island is open: the new window shows
// the same open island with its content, not an empty one.
TEST_F(IslandPictureTest, AnOpenIslandKeepsItsContentWhenTheWindowIsRebuilt) {
    auto island = presenter(PanelStyle::automatic());
    island->notchlessCutout = cutout();
    const PanelScreen screen = test::pictureScreen();
    const test::IslandPicture before = test::pictureOf(*island, screen, PanelState::expanded, framed(0));
    // A pointer compared after the old window went could equal the new one's address: watch the old
    // window itself instead.
    QPointer<PanelWindow> first = island->window();
    island->screenProvider = [screen] { return std::optional<PanelScreen>(screen); };
    island->screenParametersChanged();
    ASSERT_NE(island->window(), nullptr);
    EXPECT_TRUE(first.isNull() || island->window() != first.data()) << "the window was built anew";
    EXPECT_EQ(island->state(), PanelState::expanded);
    const test::IslandPicture after = test::pictureOf(*island, screen, PanelState::expanded, framed(0));
    test::savePicture(after, "island-expanded-after-rebuild");
    ASSERT_NE(island->expandedContent(), nullptr);
    EXPECT_TRUE(island->expandedContent()->isVisible());
    EXPECT_EQ(after.island, before.island);
    EXPECT_TRUE(nearColour(after.at(after.island.center().x(), 100), QColor(0xe0, 0x40, 0x40)));
}

// On a screen whose half is narrower than the open island, the window still holds the island and
// its shadow, and never grows beyond the screen.
TEST_F(IslandPictureTest, TheWindowHoldsTheOpenIslandOnANarrowScreen) {
    struct Case {
        int screenWidth;
        int content;
    };
    for (const Case& c : {Case{800, 460}, Case{800, 760}, Case{1920, 640}}) {
        SCOPED_TRACE(c.screenWidth * 10000 + c.content);
        auto island = presenter(PanelStyle::automatic(), {c.content, 200});
        island->notchlessCutout = cutout();
        const PanelScreen screen{"narrow", {0, 0, c.screenWidth, 600}, {0, 24, c.screenWidth, 576}, {}, {}};
        const test::IslandPicture picture = test::pictureOf(*island, screen, PanelState::expanded, framed(0));
        const QRect window = island->window()->geometry();
        const double wanted = picture.island.width() + 2 * IslandShadow::largestReach();
        EXPECT_GE(window.width(), std::min<double>(wanted, c.screenWidth));
        EXPECT_GE(window.width(), c.screenWidth / 2);
        EXPECT_LE(window.width(), c.screenWidth);
        EXPECT_EQ(window.center().x(), QRect(0, 0, c.screenWidth, 600).center().x());
        if (wanted <= c.screenWidth) {
            EXPECT_GE(picture.island.left(), 0);
            EXPECT_LE(picture.island.right(), window.width());
            EXPECT_TRUE(nearColour(picture.at(picture.island.left() + 30 + 2, 100), QColor(0xe0, 0x40, 0x40)))
                << "the content's leading edge is drawn";
        }
    }
}

}  // namespace
}  // namespace corvane
