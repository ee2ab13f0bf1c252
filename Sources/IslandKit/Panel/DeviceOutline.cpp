#include "IslandKit/Panel/DeviceOutline.hpp"

#include <QPolygon>
#include <QRegion>
#include <QTransform>
#include <cmath>

namespace corvane {

std::vector<PanelWindowLayer::Rect> deviceOutline(const QRect& outline, double devicePixelRatio) {
    if (outline.isEmpty()) return {};
    // Outwards to whole pixels, so a fractional ratio never leaves a drawn edge without input.
    const int left = int(std::floor(outline.x() * devicePixelRatio));
    const int top = int(std::floor(outline.y() * devicePixelRatio));
    const int right = int(std::ceil((outline.x() + outline.width()) * devicePixelRatio));
    const int bottom = int(std::ceil((outline.y() + outline.height()) * devicePixelRatio));
    return {{left, top, right - left, bottom - top}};
}

std::vector<PanelWindowLayer::Rect> deviceOutline(const QPainterPath& outline, double devicePixelRatio) {
    // Scaled before it becomes pixels: the rounded corners then follow the device grid.
    const QPainterPath scaled = QTransform::fromScale(devicePixelRatio, devicePixelRatio).map(outline);
    const QRegion region(scaled.toFillPolygon().toPolygon());
    std::vector<PanelWindowLayer::Rect> rects;
    for (const QRect& rect : region) rects.push_back({rect.x(), rect.y(), rect.width(), rect.height()});
    return rects;
}

}  // namespace corvane
