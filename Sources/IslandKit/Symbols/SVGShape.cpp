/*
 * Replays an outline's elements in order as QPainterPath calls; the version with a rectangle has
 * the shape fitted first, then takes the same route.
 */
#include "IslandKit/Symbols/SVGShape.hpp"

namespace corvane {

QPainterPath painterPath(const PathOutline& outline) {
    QPainterPath path;
    // QPainterPath starts out with the odd-even rule, which would turn overlaps of subpaths
    // running the same way into holes.
    path.setFillRule(Qt::WindingFill);
    for (const PathElement& element : outline.elements) {
        const auto& p = element.points;
        switch (element.kind) {
            case PathElement::Kind::move:
                path.moveTo(p[0].x, p[0].y);
                break;
            case PathElement::Kind::line:
                path.lineTo(p[0].x, p[0].y);
                break;
            case PathElement::Kind::cubic:
                path.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            case PathElement::Kind::close:
                path.closeSubpath();
                break;
        }
    }
    return path;
}

QPainterPath painterPath(const SVGPath& shape, const QRectF& rect) {
    return painterPath(shape.path({rect.x(), rect.y(), rect.width(), rect.height()}));
}

}  // namespace corvane
