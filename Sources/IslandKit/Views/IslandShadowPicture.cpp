#include "IslandKit/Views/IslandShadowPicture.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "IslandKit/Views/ContentTransition.hpp"

namespace corvane {

namespace {

// Equal to the last bit: the painter's own comparison forgives small differences, which may still
// rasterise differently.
bool sameShape(const QPainterPath& a, const QPainterPath& b) {
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule()) return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element x = a.elementAt(i), y = b.elementAt(i);
        if (x.type != y.type || x.x != y.x || x.y != y.y) return false;
    }
    return true;
}

}  // namespace

IslandShadowPicture IslandShadowPicture::of(const QPainterPath& outline, double radius, double scale) {
    // Drawn from the outline moved to its bounds' origin, so that the pixels depend on the shape
    // alone and a moved outline gives the same picture, moved.
    const QPointF origin = outline.boundingRect().topLeft();
    const QPainterPath shape = outline.translated(-origin);
    const double reach = std::max(0.0, radius) * 2 + 2;
    const QRectF bounds = shape.boundingRect().adjusted(-reach, -reach, reach, reach);
    const QSize size(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale)));
    if (size.isEmpty()) return {};
    QImage silhouette(size, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter painter(&silhouette);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.translate(-bounds.topLeft());
        painter.fillPath(shape, Qt::black);
    }
    int margin = 0;
    QImage blurred = gaussianBlurredShade(silhouette, radius * scale, &margin);
    const double m = margin / scale;
    const QRectF at(origin.x() + bounds.left() - m, origin.y() + bounds.top() - m, blurred.width() / scale,
                    blurred.height() / scale);
    return {std::move(blurred), at};
}

const IslandShadowPicture& IslandShadowCache::picture(const QPainterPath& outline, double radius, double scale) {
    const QPointF origin = outline.boundingRect().topLeft();
    const QPainterPath shape = outline.translated(-origin);
    if (radius != radius_ || scale != scale_ || !sameShape(shape, shape_) || made_.image.isNull()) {
        shape_ = shape;
        radius_ = radius;
        scale_ = scale;
        drawnAt_ = origin;
        made_ = IslandShadowPicture::of(outline, radius, scale);
        ++blurs_;
    }
    shown_.image = made_.image;
    shown_.at = made_.at.translated(origin - drawnAt_);
    return shown_;
}

}  // namespace corvane
