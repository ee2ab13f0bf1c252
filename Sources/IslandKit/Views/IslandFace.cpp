/*
 * Turns rectangles, presenter animations and light or dark flags into the values the island's
 * views draw and move with; the functions keep no state, so they can be called in any order.
 */
#include "IslandKit/Views/IslandFace.hpp"

#include <QColor>
#include <cmath>

namespace corvane {

QRect wholePixelsInside(const QRectF& rect) {
    if (rect.isEmpty()) return {};
    // Edges round inwards, and the minus one is there because QRect's corners are inclusive: 0.4
    // to 10.6 gives pixels 1 to 9. A rectangle too thin to hold a whole pixel comes out empty.
    return {QPoint(int(std::ceil(rect.left())), int(std::ceil(rect.top()))),
            QPoint(int(std::floor(rect.right())) - 1, int(std::floor(rect.bottom())) - 1)};
}

MotionCurve curveOf(const PanelAnimation& animation) {
    if (animation.kind == PanelAnimation::Kind::spring) return {Spring{animation.response, animation.dampingFraction}};
    return {Timed{TimingCurve::easeInOut(), animation.duration}};
}

QColor foreground(bool dark, ForegroundLevel level) {
    QColor colour = dark ? QColor(Qt::white) : QColor(Qt::black);
    switch (level) {
        case ForegroundLevel::primary:
            break;
        case ForegroundLevel::secondary:
            colour.setAlphaF(0.55);
            break;
        case ForegroundLevel::tertiary:
            colour.setAlphaF(0.3);
            break;
        case ForegroundLevel::quaternary:
            colour.setAlphaF(0.18);
            break;
    }
    return colour;
}

QColor cardMaterial(bool dark, bool compositor) {
    QColor colour = dark ? QColor::fromRgbF(0.118f, 0.118f, 0.125f) : QColor::fromRgbF(0.965f, 0.965f, 0.969f);
    // Nothing behind the window is blurred: without a compositor the fill is simply opaque.
    colour.setAlphaF(compositor ? 0.92f : 1.0f);
    return colour;
}

}  // namespace corvane

#include "moc_IslandFace.cpp"
