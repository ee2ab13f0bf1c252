/*
 * Builds the island's outline in two stages, a list of steps and then a painter path replayed from
 * it, and picks the shadow from state and hover. Nothing is kept between calls.
 */
#include "IslandKit/Views/IslandShape.hpp"

namespace corvane {

std::vector<IslandShape::Segment> IslandShape::segments(const QRectF& rect) const {
    using Kind = Segment::Kind;
    const double t = topCornerRadius;
    const double b = bottomCornerRadius;
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    // Runs down the left side, along the bottom and up the right. In a rectangle from 0 to 200
    // with radii 6 and 14, the sides stand at 6 and 194 and the flat bottom spans 20 to 180.
    return {
        {Kind::move, {minX, minY}, {}},         {Kind::quad, {minX + t, minY + t}, {minX + t, minY}},
        {Kind::line, {minX + t, maxY - b}, {}}, {Kind::quad, {minX + t + b, maxY}, {minX + t, maxY}},
        {Kind::line, {maxX - t - b, maxY}, {}}, {Kind::quad, {maxX - t, maxY - b}, {maxX - t, maxY}},
        {Kind::line, {maxX - t, minY + t}, {}}, {Kind::quad, {maxX, minY}, {maxX - t, minY}},
        {Kind::line, {minX, minY}, {}},
    };
}

QPainterPath IslandShape::path(const QRectF& rect) const {
    QPainterPath path;
    for (const Segment& segment : segments(rect)) {
        switch (segment.kind) {
            case Segment::Kind::move:
                path.moveTo(segment.to);
                break;
            case Segment::Kind::line:
                path.lineTo(segment.to);
                break;
            case Segment::Kind::quad:
                path.quadTo(segment.control, segment.to);
                break;
        }
    }
    return path;
}

IslandShape IslandShape::interpolated(const IslandShape& to, double fraction) const {
    return {topCornerRadius + (to.topCornerRadius - topCornerRadius) * fraction,
            bottomCornerRadius + (to.bottomCornerRadius - bottomCornerRadius) * fraction};
}

IslandShadow IslandShadow::of(PanelState state, PanelHoverBehavior behavior, bool hovering) {
    const bool boosted = hovering && behavior.contains(PanelHoverBehavior::increaseShadow());
    IslandShadow shadow;
    // The boost is tested before the state; without it compact and expanded share radius 10, so
    // only the opacity, 0 or 0.5, differs.
    shadow.opacity = boosted ? 0.8 : state == PanelState::expanded ? 0.5 : 0;
    shadow.radius = state == PanelState::hidden ? 0 : boosted ? largestRadius : 10;
    return shadow;
}

}  // namespace corvane
