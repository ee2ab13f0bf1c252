#include "IslandKit/Views/IslandShadowPicture.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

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

// The room left around the outline in the silhouette's picture, in the outline's units.
double silhouettePad(double radius) { return std::max(0.0, radius) * 2 + 2; }

// The widest stretch between two of a path's corner points along one axis, as the coordinates
// of its two ends: on an island's outline the straight middle of its edges, between the corners.
std::pair<double, double> widestGap(const QPainterPath& path, bool horizontal) {
    std::vector<double> at;
    at.reserve(size_t(path.elementCount()));
    for (int i = 0; i < path.elementCount(); ++i) at.push_back(horizontal ? path.elementAt(i).x : path.elementAt(i).y);
    std::sort(at.begin(), at.end());
    std::pair<double, double> widest{0, 0};
    for (size_t i = 1; i < at.size(); ++i)
        if (at[i] - at[i - 1] > widest.second - widest.first) widest = {at[i - 1], at[i]};
    return widest;
}

// Whether everything of `path` that crosses the stretch between `start` and `end` along one axis
// is a straight line across it, parallel to that axis: then every line of pixels wholly inside the
// stretch meets the shape in the same places, and the stretch may be made shorter or longer.
bool straightAcross(const QPainterPath& path, bool horizontal, double start, double end) {
    const auto along = [horizontal](const QPainterPath::Element& e) { return horizontal ? e.x : e.y; };
    const auto across = [horizontal](const QPainterPath::Element& e) { return horizontal ? e.y : e.x; };
    const auto crosses = [&](std::initializer_list<double> at) { return std::min(at) < end && std::max(at) > start; };
    QPainterPath::Element subpathStart{}, last{};
    for (int i = 0; i <= path.elementCount(); ++i) {
        const bool atEnd = i == path.elementCount();
        const QPainterPath::Element e = atEnd ? QPainterPath::Element{} : path.elementAt(i);
        if (atEnd || e.isMoveTo()) {
            // A filled subpath closes itself with a line back to where it began.
            if (i > 0 && crosses({along(last), along(subpathStart)}) && across(last) != across(subpathStart))
                return false;
            if (atEnd) break;
            subpathStart = last = e;
        } else if (e.isLineTo()) {
            if (crosses({along(last), along(e)}) && across(last) != across(e)) return false;
            last = e;
        } else if (e.isCurveTo()) {
            if (i + 2 >= path.elementCount()) return false;
            const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            if (crosses({along(last), along(e), along(c2), along(to)})) return false;
            last = to;
            i += 2;
        }
    }
    return true;
}

// Moves every point of `path` that lies beyond `from` along one axis back by `by`.
QPainterPath shortened(QPainterPath path, bool horizontal, double from, double by) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (horizontal && e.x >= from) path.setElementPositionAt(i, e.x - by, e.y);
        if (!horizontal && e.y >= from) path.setElementPositionAt(i, e.x, e.y - by);
    }
    return path;
}

// The picture's lines along one axis when `extra` copies of line `split` are put in after it: which
// line of the shorter picture each line of the longer one shows.
int sourceLine(int line, int split, int extra) {
    return line <= split ? line : line <= split + extra ? split : line - extra;
}

}  // namespace

IslandShadowPicture IslandShadowPicture::sliced(const QPainterPath& outline, double radius, double scale) {
    if (radius <= 0 || scale <= 0) return of(outline, radius, scale);
    // The silhouette's pixels, in its picture: a shape coordinate x lies at (x + pad) × scale.
    const double pad = silhouettePad(radius);
    const int reach = int(std::ceil(radius * scale / 2 * 3));
    const QPointF origin = outline.boundingRect().topLeft();
    QPainterPath shape = outline.translated(-origin);
    // Whole pixels taken out of each axis's straight middle, and the first of the lines left there.
    int removed[2] = {0, 0}, split[2] = {0, 0};
    for (const bool horizontal : {true, false}) {
        const auto [start, end] = widestGap(shape, horizontal);
        if (!straightAcross(shape, horizontal, start, end)) continue;
        // The pixels wholly inside the straight stretch, of which as many stay as the blur needs to
        // see nothing but equal lines around the one that stands for all of them, with room to spare.
        const int first = int(std::floor((start + pad) * scale)) + 1;
        const int last = int(std::ceil((end + pad) * scale)) - 2;
        const int keep = 2 * reach + 6;
        const int cut = last - first + 1 - keep;
        if (cut < 1) continue;
        const int axis = horizontal ? 0 : 1;
        removed[axis] = cut;
        // In the blurred picture, which has the blur's reach added on each side.
        split[axis] = first + reach + 3 + reach;
        shape = shortened(shape, horizontal, end, cut / scale);
    }
    if (!removed[0] && !removed[1]) return of(outline, radius, scale);
    const IslandShadowPicture small = of(shape.translated(origin), radius, scale);
    // The picture the whole outline would give: its size and place as `of` reckons them.
    const QRectF bounds = outline.translated(-origin).boundingRect().adjusted(-pad, -pad, pad, pad);
    const QSize silhouette(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale)));
    const QSize size(silhouette.width() + 2 * reach, silhouette.height() + 2 * reach);
    if (small.image.isNull() || small.image.width() + removed[0] != size.width() ||
        small.image.height() + removed[1] != size.height())
        return of(outline, radius, scale);
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    const int smallWidth = small.image.width();
    int shownRow = -1;
    for (int y = 0; y < size.height(); ++y) {
        auto* to = reinterpret_cast<QRgb*>(whole.scanLine(y));
        const int row = sourceLine(y, split[1], removed[1]);
        if (row == shownRow) {
            std::copy_n(reinterpret_cast<const QRgb*>(whole.constScanLine(y - 1)), size.width(), to);
            continue;
        }
        shownRow = row;
        const auto* from = reinterpret_cast<const QRgb*>(small.image.constScanLine(row));
        const int left = std::min(smallWidth, split[0] + 1);
        std::copy_n(from, left, to);
        std::fill_n(to + left, removed[0], from[split[0]]);
        std::copy_n(from + left, smallWidth - left, to + left + removed[0]);
    }
    const double m = reach / scale;
    const QRectF at(origin.x() + bounds.left() - m, origin.y() + bounds.top() - m, size.width() / scale,
                    size.height() / scale);
    return {std::move(whole), at};
}

IslandShadowPicture IslandShadowPicture::of(const QPainterPath& outline, double radius, double scale) {
    // Drawn from the outline moved to its bounds' origin, so that the pixels depend on the shape
    // alone and a moved outline gives the same picture, moved.
    const QPointF origin = outline.boundingRect().topLeft();
    const QPainterPath shape = outline.translated(-origin);
    const double pad = silhouettePad(radius);
    const QRectF bounds = shape.boundingRect().adjusted(-pad, -pad, pad, pad);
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
        made_ = IslandShadowPicture::sliced(outline, radius, scale);
        ++blurs_;
    }
    shown_.image = made_.image;
    shown_.at = made_.at.translated(origin - drawnAt_);
    return shown_;
}

}  // namespace corvane
