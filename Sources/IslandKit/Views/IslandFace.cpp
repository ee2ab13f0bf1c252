#include "IslandKit/Views/IslandFace.hpp"

#include <QColor>

namespace corvane {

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
