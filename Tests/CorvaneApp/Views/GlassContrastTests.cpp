#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "CardPictures.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/Views/CardElements.hpp"

namespace corvane {
namespace {

// WCAG 2's relative luminance of an sRGB colour, and the contrast ratio of two.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Line {
    const char* ink;
    CardColour colour;
};

const std::vector<Line>& lines() {
    static const std::vector<Line> all = {
        {"primary", [](const QWidget* view) { return Theme::textPrimary(view); }},
        {"secondary", [](const QWidget* view) { return Theme::textSecondary(view); }},
        {"tertiary", [](const QWidget* view) { return Theme::textTertiary(view); }},
    };
    return all;
}

class GlassContrastTest : public test::CardTest {};

// The open island on light glass as a compositor shows it: a window of any colour behind, the
// glass over it, a row plate on the glass and a line of text in each ink of the light scheme.
// The ratio is read from the painted pixels: the row's ground beside each line against the
// darkest pixel of its letters.
TEST_F(GlassContrastTest, LightGlassTextKeepsFourAndAHalfToOneOverAnyWindowBehind) {
    QWidget island;
    Theme::pinColorScheme(&island, ColorScheme::light);
    island.resize(320, 128);
    auto* plate = new RowPlate(10, &island);
    plate->setGeometry(8, 8, 304, 112);
    std::vector<CardText*> texts;
    int y = 18;
    for (const auto& line : lines()) {
        auto* text = new CardText(QStringLiteral("Waiting for approval"), {11}, line.colour, &island);
        text->setSingleLine(true);
        text->setGeometry(20, y, 180, 22);
        texts.push_back(text);
        y += 32;
    }
    island.show();
    QApplication::processEvents();

    const SurfaceFill glass = background(IslandSurface::lightGlass, true);
    const QColor fill = QColor::fromRgbF(float(glass.red), float(glass.green), float(glass.blue), float(glass.alpha));
    for (const QColor& behind : {QColor(Qt::black), QColor(Qt::white), QColor(40, 44, 52)})
        for (const int ratio : {1, 2}) {
            SCOPED_TRACE(behind.name().toStdString() + " behind, scale " + std::to_string(ratio));
            QImage image(island.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(behind);
            {
                QPainter painter(&image);
                painter.fillRect(QRect(QPoint(), island.size()), fill);
            }
            island.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            if (behind == QColor(Qt::black))
                image.save(
                    QString::fromStdString((test::screensFolder() / (ratio == 1 ? "light-glass-over-black.png"
                                                                                : "light-glass-over-black@2x.png"))
                                               .string()));
            for (size_t i = 0; i < texts.size(); ++i) {
                SCOPED_TRACE(lines()[i].ink);
                const QRect place = texts[i]->geometry();
                const QColor ground = image.pixelColor((place.right() + 60) * ratio, place.center().y() * ratio);
                QColor darkest = ground;
                for (int py = place.top() * ratio; py <= place.bottom() * ratio; ++py)
                    for (int px = place.left() * ratio; px <= place.right() * ratio; ++px) {
                        const QColor pixel = image.pixelColor(px, py);
                        if (luminance(pixel) < luminance(darkest)) darkest = pixel;
                    }
                EXPECT_NE(darkest, ground) << "the line was drawn";
                EXPECT_GE(contrast(ground, darkest), 4.5)
                    << "ground " << ground.name().toStdString() << ", ink " << darkest.name().toStdString();
            }
        }
}

// Without a compositor the glass is opaque, and the text has the contrast it has on a row.
TEST_F(GlassContrastTest, WithoutACompositorLightGlassIsOpaque) {
    EXPECT_EQ(background(IslandSurface::lightGlass, false).alpha, 1.0);
    EXPECT_LT(background(IslandSurface::lightGlass, true).alpha, 1.0) << "still glass where a compositor blends it";
}

}  // namespace
}  // namespace corvane
