/*
 * Draws the mascot off screen into images and judges the pixels: against stored reference
 * pictures, at chosen points of the body, and between moods of the dictation mascot. A look goes
 * through picture() to an image at two pixels per point, and pixelAt() finds the pixel for a
 * design-space point through the same fit the drawing uses. The tests also save their pictures to
 * a folder for viewing by eye. Times and levels are set by hand, so no result depends on the
 * clock.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "IslandKit/Mascot/ListeningMascot.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

constexpr QSizeF kFrame{80, 70};
// Pixels per point: the 80 by 70 frame becomes an image of 160 by 140 pixels.
constexpr double kScale = 2;

// Text drawing in Qt needs an application object, and the labels on the contact sheet need the
// same fonts on each machine, so both are set up before a test draws.
class MascotPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
    }
};

// Eyes open and gaze straight ahead, in the dark scheme. Without a fill the body is drawn in full
// colour, as with a fill of 1.
MascotLook lookOf(MascotExpression expression, std::optional<double> fill = std::nullopt) {
    return {expression, 1, {0, 0}, Theme::mascotBody(ColorScheme::dark), Theme::mascotEyes(ColorScheme::dark), fill};
}

// The size is in pixels, while the device pixel ratio lets the painter work in points, so it has
// to be set before the painter starts. A new QImage holds undefined pixels, hence the transparent
// fill.
QImage picture(const MascotLook& look) {
    QImage image((kFrame * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintMascot(painter, QRectF(QPointF(), kFrame), look);
    return image;
}

// The pixel under a point of design space.
QColor pixelAt(const QImage& image, QPointF design) {
    // The fit gives points; kScale turns them into pixels, since pixelColor() ignores the device
    // pixel ratio. The cast cuts off the fraction.
    const QPointF p = MascotBody::fitTransform(QRectF(QPointF(), kFrame)).map(design) * kScale;
    return image.pixelColor(int(p.x()), int(p.y()));
}

// Each channel, alpha included, may differ by the tolerance itself but no more.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QString picturesFolder() {
    const QString dir = QStringLiteral(CORVANE_MASCOT_PICTURES);
    QDir().mkpath(dir);
    return dir;
}

// Every expression is compared with the reference picture kept beside these tests on a grid of points:
// a changed eye, a lost drop or a moved body shows at many of them.
TEST_F(MascotPictureTest, EveryExpressionMatchesItsReferencePicture) {
    const QString references = QStringLiteral(CORVANE_MASCOT_REFERENCES);
    // Being set is enough; even an empty value turns on writing.
    const bool writeReferences = std::getenv("CORVANE_WRITE_MASCOT_REFERENCES") != nullptr;
    for (MascotExpression expression : allMascotExpressions()) {
        const QString name = qs(toString(expression));
        SCOPED_TRACE(name.toStdString());
        QImage drawn = picture(lookOf(expression)).convertToFormat(QImage::Format_ARGB32);
        drawn.save(picturesFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
        const QString referencePath = references + QLatin1Char('/') + name + QStringLiteral(".png");
        // Written before the reference is loaded, so in this mode each picture is compared with
        // the one just saved, and the run shows nothing about earlier drawings.
        if (writeReferences) drawn.save(referencePath);
        const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_ARGB32);
        // A reference that is missing loads as an empty image of size 0 by 0. The assertion then
        // ends the whole test, leaving the remaining expressions unchecked.
        ASSERT_EQ(reference.size(), drawn.size()) << referencePath.toStdString();
        int points = 0, differing = 0;
        // Steps of 4 from 2 give 40 columns and 35 rows on 160 by 140 pixels, 1400 points in all.
        // The limit below is then 14 points, by integer division.
        for (int y = 2; y < drawn.height(); y += 4)
            for (int x = 2; x < drawn.width(); x += 4) {
                ++points;
                if (!near(drawn.pixelColor(x, y), reference.pixelColor(x, y), 24)) ++differing;
            }
        EXPECT_LE(differing, points / 100) << differing << " of " << points << " points differ";
    }
}

TEST_F(MascotPictureTest, StressedHasTheDropAndScaredNot) {
    const QPointF dropCentre(70, -39);
    const QImage stressed = picture(lookOf(MascotExpression::stressed));
    const QImage scared = picture(lookOf(MascotExpression::scared));
    EXPECT_TRUE(near(pixelAt(stressed, dropCentre), Theme::mascotSweat()));
    // The same point lies inside the body, so without a drop the body's colour shows there.
    EXPECT_TRUE(near(pixelAt(scared, dropCentre), Theme::mascotBody(ColorScheme::dark)));
    // The drop's outline is drawn in the eyes' colour, at the drop's point.
    EXPECT_TRUE(near(pixelAt(stressed, QPointF(70, -70.5)), Theme::mascotEyes(ColorScheme::dark), 40));
}

TEST_F(MascotPictureTest, FillColoursTheBodyFromTheBottom) {
    const QPointF low(0, 75), high(-60, -20);  // inside the body, in the lowest and the upper quarter
    struct Case {
        std::optional<double> fill;
        bool lowFull, highFull;
    };
    // The body runs from about -77.5 to 90.1 in design space, so half full puts the level near
    // 6.3: y 75 lies below it and y -20 above. A level of 1.7 acts as 1.
    const Case cases[] = {
        {std::nullopt, true, true}, {0.0, false, false}, {0.5, true, false}, {1.0, true, true}, {1.7, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill ? *c.fill : -1);
        const QImage image = picture(lookOf(MascotExpression::neutral, c.fill));
        for (auto [point, full] : {std::pair{low, c.lowFull}, std::pair{high, c.highFull}}) {
            const QColor seen = pixelAt(image, point);
            // The part above the level is still drawn, at 107 of 255, about 42 % opacity.
            EXPECT_EQ(seen.alpha(), full ? 255 : 107) << point.x() << "," << point.y();
        }
    }
}

// The dictation mascot at chosen moments: leaning and stretched while it listens, its eyes shut at
// the blink, glancing left while it thinks; with reduce motion upright and still.
TEST_F(MascotPictureTest, ListeningAndThinkingMoods) {
    const QSizeF frame(40, 34);
    const double epoch = ListeningMascot::referenceEpoch;
    struct Moment {
        const char* name;
        bool thinking;
        bool reduce;
        double level;
        double t;  // seconds since 2001
    };
    // The blink moment is 3.57 / 4.2 = 0.85 of the listening cycle. Both thinking moments are 1.08
    // s, phase 0.3 of a 3.6 s cycle, so those two rows differ only in reduce motion.
    const Moment moments[] = {{"listening", false, false, 0, 0},
                              {"listening loud", false, false, 1, 0},
                              {"listening blink", false, false, 0, 3.57},
                              {"listening still", false, true, 1, 0},
                              {"thinking left", true, false, 0, 0.3 * 3.6},
                              {"thinking still", true, true, 0, 1.08}};
    QImage sheet((QSizeF(frame.width() * 6 + 140, frame.height() + 24) * kScale).toSize(), QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(kScale);
    sheet.fill(QColor(40, 40, 44));
    QPainter painter(&sheet);
    std::vector<QImage> pictures;
    for (int i = 0; i < 6; ++i) {
        const Moment& m = moments[i];
        ListeningMascot mascot;
        mascot.setThinking(m.thinking);
        mascot.setReduceMotion(m.reduce);
        mascot.setLevel(m.level);
        // Puts the animated level at its end value at once; the picture would otherwise depend on
        // how far the animation had come.
        mascot.animationOfLevel().jumpTo(m.level);
        const QSize widget = mascot.sizeHint();
        QImage one((QSizeF(widget) * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
        one.setDevicePixelRatio(kScale);
        one.fill(Qt::transparent);
        QPainter p(&one);
        mascot.paintAt(p, ListeningMascot::mascotFrame(widget), epoch + m.t);
        // The painter must let go of the image before it is copied into the list and drawn on the
        // sheet.
        p.end();
        pictures.push_back(one);
        painter.drawImage(QPointF(6 + i * (frame.width() + 22), 6), one);
    }
    painter.end();
    EXPECT_TRUE(sheet.save(picturesFolder() + QStringLiteral("/listening-moods.png")));
    // Leaning left: the top of the body stands left of the frame's centre while listening, not when still.
    auto inkCentreOfTopRow = [](const QImage& image) {
        // Finds the first row from the top with nearly opaque pixels and returns their mean x as a
        // share of the width: pixels 10 to 20 of 100 give 0.15. An image without such pixels gives
        // -1.
        for (int y = 0; y < image.height(); ++y) {
            int sum = 0, n = 0;
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 200) sum += x, ++n;
            if (n > 0) return double(sum) / n / image.width();
        }
        return -1.0;
    };
    EXPECT_LT(inkCentreOfTopRow(pictures[0]), inkCentreOfTopRow(pictures[3]));
    // Nothing is cut off at the widget's edges.
    for (const QImage& one : pictures)
        for (int y = 0; y < one.height(); ++y)
            EXPECT_LT(qAlpha(one.pixel(0, y)) + qAlpha(one.pixel(one.width() - 1, y)), 20);
    // The blink changes the picture; the loud one is larger than the quiet one.
    EXPECT_NE(pictures[0], pictures[2]);
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[4], pictures[5]);
}

// One sheet of every expression with its raw name, to look at.
TEST_F(MascotPictureTest, ContactSheetShowsEveryExpressionNamed) {
    const int columns = 7;
    const QSizeF cell(96, 96);
    QImage sheet((QSizeF(columns * cell.width(), 2 * cell.height()) * kScale).toSize(), QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(kScale);
    sheet.fill(QColor(40, 40, 44));
    QPainter painter(&sheet);
    painter.setFont(Theme::font(11, QFont::DemiBold));
    int i = 0;
    for (MascotExpression expression : allMascotExpressions()) {
        // Cells fill row by row: picture 9 lands in column 2 of row 1, at (192, 96).
        const QPointF origin((i % columns) * cell.width(), (i / columns) * cell.height());
        paintMascot(painter, QRectF(origin + QPointF(8, 4), kFrame), lookOf(expression));
        painter.setPen(Theme::textSecondary());
        painter.drawText(QRectF(origin + QPointF(0, 76), QSizeF(cell.width(), 18)), Qt::AlignCenter,
                         qs(toString(expression)));
        ++i;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(picturesFolder() + QStringLiteral("/contact-sheet.png")));
    // Fourteen pictures fill the two rows of seven exactly. A fifteenth would start at y 192, just
    // below the sheet, so a new expression needs a taller sheet as well as a new count here.
    EXPECT_EQ(i, 14);
}

}  // namespace
}  // namespace corvane
