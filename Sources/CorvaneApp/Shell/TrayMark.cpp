/*
 * Draws the mascot's mark and the application icon as vector shapes at each requested size, and
 * picks the mark's tone. The tray icon and the application icon both go through the same
 * single-size drawing of the mark. The tone comes from one lightness threshold, applied either to
 * a window colour or to the average of a picture's pixels.
 */
#include "CorvaneApp/Shell/TrayMark.hpp"

#include <QPainter>
#include <cmath>

#include "IslandKit/Mascot/MascotShapes.hpp"

namespace corvane {

QPainterPath TrayMark::bodyPath(const QRectF& rect) { return MascotBody::path(rect); }

QPainterPath TrayMark::eyesPath(const QRectF& rect) {
    return MascotEyes{MascotExpression::attentive, 1, {}}.path(rect);
}

QColor TrayMark::colour(Tone tone) {
    return tone == Tone::light ? QColor::fromRgbF(0.945f, 0.937f, 0.914f) : QColor::fromRgbF(0.039f, 0.039f, 0.047f);
}

QImage TrayMark::image(int size, Tone tone) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 22 the rectangle runs from 0.5 to 21.5, which leaves room for the smoothed edge.
    QRectF rect = QRectF(0, 0, size, size).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(tone));
    painter.drawPath(bodyPath(rect));
    // In this mode the brush's opacity removes what is already drawn and its colour does not
    // matter, so opaque black leaves clear holes for the eyes.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setBrush(Qt::black);
    painter.drawPath(eyesPath(rect));
    painter.end();
    return image;
}

QIcon TrayMark::icon(Tone tone) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(image(size, tone)));
    return icon;
}

QImage TrayMark::applicationImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Measures are given on a 64-unit grid. At 128 pixels a unit is 2: the square starts at 4 and
    // is 120 wide, and the 80-pixel mark sits at 24, 26.
    const double unit = size / 64.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.02f, 0.024f, 0.031f));
    painter.drawRoundedRect(QRectF(2 * unit, 2 * unit, 60 * unit, 60 * unit), 14 * unit, 14 * unit);
    QImage mark = TrayMark::image(int(std::lround(40 * unit)), Tone::light);
    painter.drawImage(QPointF(12 * unit, 13 * unit), mark);
    painter.end();
    return image;
}

QIcon TrayMark::applicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(applicationImage(size)));
    return icon;
}

TrayMark::Tone TrayMark::toneForWindowColour(const QColor& windowColour) {
    // Exactly half counts as a light ground and gets the dark tone.
    return windowColour.lightnessF() < 0.5 ? Tone::light : Tone::dark;
}

std::optional<TrayMark::Tone> TrayMark::toneForGround(const QImage& ground) {
    if (ground.isNull() || ground.width() * ground.height() == 0) return std::nullopt;
    double sum = 0;
    for (int y = 0; y < ground.height(); ++y)
        for (int x = 0; x < ground.width(); ++x) sum += QColor(ground.pixel(x, y)).lightnessF();
    // The average goes through the same threshold as a grey: three quarters black and one quarter
    // white average 0.25, so the mark is light.
    return toneForWindowColour(QColor::fromHslF(0, 0, sum / (ground.width() * ground.height())));
}

}  // namespace corvane
