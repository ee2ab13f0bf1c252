#include "IslandKit/Views/ContentTransition.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace corvane {

namespace {

// One pass of a separable Gaussian over premultiplied pixels, along rows or columns.
void blurPass(const QImage& from, QImage& to, const std::vector<double>& kernel, bool horizontal) {
    const int reach = int(kernel.size() / 2);
    const int width = from.width(), height = from.height();
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(to.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double a = 0, r = 0, g = 0, b = 0;
            for (int k = -reach; k <= reach; ++k) {
                const int sx = horizontal ? x + k : x;
                const int sy = horizontal ? y : y + k;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;  // transparent beyond
                const QRgb pixel = reinterpret_cast<const QRgb*>(from.constScanLine(sy))[sx];
                const double weight = kernel[k + reach];
                a += qAlpha(pixel) * weight;
                r += qRed(pixel) * weight;
                g += qGreen(pixel) * weight;
                b += qBlue(pixel) * weight;
            }
            out[x] = qRgba(int(std::lround(r)), int(std::lround(g)), int(std::lround(b)), int(std::lround(a)));
        }
    }
}

std::vector<double> gaussianKernel(double radius) {
    const double sigma = radius / 2;
    const int reach = int(std::ceil(sigma * 3));
    std::vector<double> kernel(2 * reach + 1);
    double sum = 0;
    for (int k = -reach; k <= reach; ++k) sum += kernel[k + reach] = std::exp(-(k * k) / (2 * sigma * sigma));
    for (double& weight : kernel) weight /= sum;
    return kernel;
}

// Rounds half away from zero like std::lround for the non-negative sums of the passes below,
// without a library call per pixel: the fraction of a double below 2^52 is exact.
inline uint8_t roundedShade(double value) {
    const auto whole = static_cast<int64_t>(value);
    return uint8_t(whole + (value - double(whole) >= 0.5 ? 1 : 0));
}

// `into[i] += from[i] * weight` for `count` lines' worth of values, four at a time: each value
// takes the same additions in the same order as one by one, so the sums are the same to the bit.
void addWeighted(double* into, const double* from, int count, double weight) {
    using Four = double __attribute__((vector_size(32)));
    int i = 0;
    const Four w = {weight, weight, weight, weight};
    for (; i + 4 <= count; i += 4) {
        Four a, b;
        std::memcpy(&a, into + i, sizeof a);
        std::memcpy(&b, from + i, sizeof b);
        a += b * w;
        std::memcpy(into + i, &a, sizeof a);
    }
    for (; i < count; ++i) into[i] += from[i] * weight;
}

// The two passes over an alpha plane of `width` × `height`. Every output sums its taps in the same
// order as blurPass and skips the same ones (a tap beyond the edge) or adds nothing in their place
// (a zero tap), so the values are the same to the last bit.
void shadeAcross(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, int width, int height,
                 const std::vector<double>& kernel) {
    const int reach = int(kernel.size() / 2);
    std::vector<double> sums(width), line(width);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = from.data() + size_t(y) * width;
        uint8_t* out = to.data() + size_t(y) * width;
        if (std::all_of(row, row + width, [](uint8_t alpha) { return alpha == 0; })) {
            std::fill_n(out, width, uint8_t(0));
            continue;
        }
        std::copy_n(row, width, line.begin());
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int k = -reach; k <= reach; ++k) {
            const int first = std::max(0, -k), last = std::min(width, width - k);
            if (last > first)
                addWeighted(sums.data() + first, line.data() + first + k, last - first, kernel[k + reach]);
        }
        for (int x = 0; x < width; ++x) out[x] = roundedShade(sums[x]);
    }
}

void shadeDown(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, int width, int height,
               const std::vector<double>& kernel) {
    const int reach = int(kernel.size() / 2);
    std::vector<bool> empty(height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = from.data() + size_t(y) * width;
        empty[y] = std::all_of(row, row + width, [](uint8_t alpha) { return alpha == 0; });
    }
    const std::vector<double> plane(from.begin(), from.end());
    std::vector<double> sums(width);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int k = -reach; k <= reach; ++k) {
            const int source = y + k;
            if (source < 0 || source >= height || empty[source]) continue;
            addWeighted(sums.data(), plane.data() + size_t(source) * width, width, kernel[k + reach]);
        }
        uint8_t* out = to.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) out[x] = roundedShade(sums[x]);
    }
}

// For lines of which `changes[i]` tells whether line i differs from line i - 1: which kept line
// each one reads. A run of equal lines longer than 2 × reach + 1 keeps its first reach + 1 and last
// reach lines; the lines between read the middle kept one, which is what their blur would be.
std::vector<int> lineMap(const std::vector<char>& changes, int reach) {
    const int count = int(changes.size());
    std::vector<int> map(count);
    int kept = 0;
    for (int start = 0; start < count;) {
        int end = start + 1;
        while (end < count && !changes[end]) ++end;
        const int length = end - start;
        for (int i = 0; i < length; ++i) {
            if (length <= 2 * reach + 1 || i <= reach)
                map[start + i] = kept + i;
            else if (i >= length - reach)
                map[start + i] = kept + (2 * reach + 1) - (length - i);
            else
                map[start + i] = kept + reach;
        }
        kept += std::min(length, 2 * reach + 1);
        start = end;
    }
    return map;
}

}  // namespace

QImage gaussianBlurredShade(const QImage& image, double radius, int* margin) {
    if (radius <= 0 || image.isNull()) {
        if (margin) *margin = 0;
        return image;
    }
    const std::vector<double> kernel = gaussianKernel(radius);
    const int reach = int(kernel.size() / 2);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // QImage's size accessors are calls: read them once, not per pixel.
    const int sourceWidth = source.width(), sourceHeight = source.height();
    const int width = sourceWidth + 2 * reach, height = sourceHeight + 2 * reach;
    std::vector<uint8_t> plane(size_t(width) * height, 0);
    for (int y = 0; y < sourceHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uint8_t* to = plane.data() + size_t(y + reach) * width + reach;
        for (int x = 0; x < sourceWidth; ++x) to[x] = uint8_t(qAlpha(row[x]));
    }
    // A shadow's silhouette is mostly runs of equal columns (the flat top and bottom) and equal rows
    // (the straight sides). Inside such a run, every output further than the reach from its ends
    // sees only equal taps, so it equals the run's middle one: each long run is blurred as 2 × reach
    // + 1 lines and its middle line stands for the rest. The sums keep their order, so the pixels
    // are the ones the whole plane would give, to the last bit.
    std::vector<char> columnChanges(width, 0), rowChanges(height, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = plane.data() + size_t(y) * width;
        for (int x = 1; x < width; ++x) columnChanges[x] |= char(row[x] != row[x - 1]);
        if (y > 0) rowChanges[y] = char(!std::equal(row, row + width, row - width));
    }
    const std::vector<int> columns = lineMap(columnChanges, reach);
    const std::vector<int> rows = lineMap(rowChanges, reach);
    const int narrow = columns.empty() ? 0 : columns.back() + 1, low = rows.empty() ? 0 : rows.back() + 1;
    std::vector<uint8_t> small(size_t(narrow) * low), across(small.size());
    {
        // The kept lines, in order: the first output line that maps to each kept index.
        std::vector<int> keptColumn(narrow, -1), keptRow(low, -1);
        for (int x = 0; x < width; ++x)
            if (keptColumn[columns[x]] < 0) keptColumn[columns[x]] = x;
        for (int y = 0; y < height; ++y)
            if (keptRow[rows[y]] < 0) keptRow[rows[y]] = y;
        for (int y = 0; y < low; ++y)
            for (int x = 0; x < narrow; ++x)
                small[size_t(y) * narrow + x] = plane[size_t(keptRow[y]) * width + keptColumn[x]];
    }
    shadeAcross(small, across, narrow, low, kernel);
    shadeDown(across, small, narrow, low, kernel);
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        const uint8_t* from = small.data() + size_t(rows[y]) * narrow;
        for (int x = 0; x < width; ++x) row[x] = qRgba(0, 0, 0, from[columns[x]]);
    }
    if (margin) *margin = reach;
    return result;
}

QImage gaussianBlurred(const QImage& image, double radius, int* margin) {
    if (radius <= 0 || image.isNull()) {
        if (margin) *margin = 0;
        return image;
    }
    const std::vector<double> kernel = gaussianKernel(radius);
    const int reach = int(kernel.size() / 2);

    QImage padded(image.width() + 2 * reach, image.height() + 2 * reach, QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    {
        QPainter painter(&padded);
        painter.drawImage(reach, reach, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    QImage across(padded.size(), QImage::Format_ARGB32_Premultiplied);
    QImage result(padded.size(), QImage::Format_ARGB32_Premultiplied);
    blurPass(padded, across, kernel, true);
    blurPass(across, result, kernel, false);
    if (margin) *margin = reach;
    return result;
}

QPixmap widgetPicture(QWidget* widget) {
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap picture(widget->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QWidget::RenderFlags flags = QWidget::DrawChildren;
    if (widget->autoFillBackground()) flags |= QWidget::DrawWindowBackground;
    widget->render(&picture, QPoint(), QRegion(), flags);
    return picture;
}

SnapshotTransition::SnapshotTransition(QWidget* host, std::function<void()> repaintHost)
    : QObject(host), host_(host), repaint_(std::move(repaintHost)), animation_(1, this) {
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this] {
        repaint();
        emit changed();
    });
    connect(&animation_, &QAbstractAnimation::finished, this, &SnapshotTransition::finish);
}

void SnapshotTransition::run(QWidget* content, bool inserting, const ContentTransition& ends,
                             const MotionCurve& curve) {
    if (!content) return;
    const bool turning = content_ == content && running();
    if (!turning) {
        animation_.jumpTo(inserting ? 0 : 1);
        // The snapshot is taken of the content at its natural size, live or not.
        const bool wasHidden = content->isHidden();
        content->resize(content->sizeHint());
        snapshot_ = widgetPicture(content);
        if (wasHidden) content->hide();
    }
    content_ = content;
    inserting_ = inserting;
    ends_ = ends;
    content->hide();
    animation_.animateTo(inserting ? 1 : 0, curve);
    repaint();
}

void SnapshotTransition::settle() {
    if (!content_) return;
    animation_.jumpTo(inserting_ ? 1 : 0);
    finish();
}

void SnapshotTransition::finish() {
    if (!content_) return;
    if (inserting_) content_->show();
    content_ = nullptr;
    snapshot_ = {};
    repaint();
    emit changed();
}

void SnapshotTransition::repaint() {
    if (repaint_)
        repaint_();
    else if (host_)
        host_->update();
}

ScaleModifier SnapshotTransition::scaleNow() const {
    const double f = std::clamp(animation_.value(), 0.0, 1.0);
    return {ends_.scale.xScale + (1 - ends_.scale.xScale) * f, ends_.scale.yScale + (1 - ends_.scale.yScale) * f,
            ends_.scale.anchor};
}

QPointF SnapshotTransition::aimedAt(const QRectF& place, const QPointF& point) const {
    if (!content_) return point;
    bool invertible = false;
    const QTransform back = scaleNow().transform(place).inverted(&invertible);
    return invertible ? back.map(point) : point;
}

void SnapshotTransition::paint(QPainter& painter, const QRectF& place) const {
    if (!content_ || snapshot_.isNull()) return;
    const double f = std::clamp(animation_.value(), 0.0, 1.0);
    const double opacity = ends_.opacity + (1 - ends_.opacity) * f;
    const ScaleModifier scale = scaleNow();
    const double blur = ends_.blur.intensity * (1 - f);
    const double ratio = snapshot_.devicePixelRatio();
    int margin = 0;
    const QImage picture = gaussianBlurred(snapshot_.toImage(), blur * ratio, &margin);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(scale.transform(place), true);
    painter.setOpacity(painter.opacity() * opacity);
    const QRectF target(place.left() - margin / ratio, place.top() - margin / ratio, picture.width() / ratio,
                        picture.height() / ratio);
    painter.drawImage(target, picture);
    painter.restore();
}

}  // namespace corvane

#include "moc_ContentTransition.cpp"
