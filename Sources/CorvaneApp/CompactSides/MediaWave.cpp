#include "CorvaneApp/CompactSides/MediaWave.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The canned rise of bar `index`: up and down for ever, each way eased over 0.62 s, later per bar.
MotionCurve cannedCurve(int index) {
    return MotionCurve{Timed{TimingCurve::easeInOut(), MediaWaveView::riseSeconds},
                       MediaWaveView::staggerSeconds * index, Repeat{std::nullopt, true}};
}

// The live levels are read about as often as the player's meter changes them.
constexpr int kLiveFrameMilliseconds = 33;

}  // namespace

bool MediaWaveView::isLive(const std::vector<double>& levels, bool reduceMotion) {
    return levels.size() == std::size_t(barCount) && !reduceMotion;
}

double MediaWaveView::cannedScale(int index, double seconds) {
    return restingScale + (1 - restingScale) * cannedCurve(index).progress(seconds);
}

void MediaWaveView::paintBars(QPainter& painter, const QRectF& frame, const std::array<double, barCount>& scales,
                              const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    double x = frame.center().x() - rowWidth / 2;
    for (int i = 0; i < barCount; ++i) {
        const double full = heights[std::size_t(i)];
        const double h = full * std::max(0.0, scales[std::size_t(i)]);
        // Scaled about its bottom edge, as the rounded bar of its full height would be.
        painter.save();
        painter.translate(x, frame.bottom());
        painter.scale(1, h / full);
        painter.drawRoundedRect(QRectF(0, -full, barWidth, full), cornerRadius, cornerRadius);
        painter.restore();
        x += barWidth + barSpacing;
    }
    painter.restore();
}

MediaWaveView::MediaWaveView(QColor colour, bool animated, std::function<std::vector<double>()> levels, QWidget* parent)
    : QWidget(parent), colour_(std::move(colour)), animated_(animated), levels_(std::move(levels)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString::fromStdString(l10n::tr("Playing")));
    for (auto& bar : bars_) {
        bar = std::make_unique<MotionAnimation>(restingScale);
        connect(bar.get(), &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    frames_.setInterval(kLiveFrameMilliseconds);
    connect(&frames_, &QTimer::timeout, this, &MediaWaveView::tick);
}

void MediaWaveView::setReduceMotion(bool reduceMotion) {
    if (reduceMotion_ == reduceMotion) return;
    reduceMotion_ = reduceMotion;
    restart();
}

void MediaWaveView::setDrawingScale(double scale) {
    drawingScale_ = scale;
    update();
}

bool MediaWaveView::isLive() const { return isLive(levels_ ? levels_() : std::vector<double>{}, reduceMotion_); }

std::array<double, MediaWaveView::barCount> MediaWaveView::scales() const {
    std::array<double, barCount> out{};
    for (int i = 0; i < barCount; ++i) out[std::size_t(i)] = bars_[std::size_t(i)]->value();
    return out;
}

QSize MediaWaveView::sizeHint() const { return {int(std::ceil(rowWidth)), int(frameHeight)}; }

// Live bars follow the levels each frame; canned ones are lifted once when the wave comes on
// screen animated and with full motion, and otherwise stand at 42 %.
void MediaWaveView::restart() {
    frames_.stop();
    lifted_ = false;
    for (auto& bar : bars_) bar->jumpTo(restingScale);
    if (!isVisible()) return;
    if (isLive()) {
        tick();
        frames_.start();
        return;
    }
    // With less motion the wave stands still whatever the levels do.
    if (reduceMotion_) return;
    // The levels may turn live later (the tap starts listening); keep looking for them.
    frames_.start();
    if (animated_) {
        lifted_ = true;
        for (int i = 0; i < barCount; ++i) bars_[std::size_t(i)]->animateTo(1, cannedCurve(i));
    }
}

void MediaWaveView::tick() {
    const std::vector<double> levels = levels_ ? levels_() : std::vector<double>{};
    const bool live = isLive(levels, reduceMotion_);
    if (!live) {
        // Back from live to canned: start the canned wave again.
        if (!lifted_ && animated_ && !reduceMotion_) restart();
        return;
    }
    if (lifted_) {
        // The canned wave stops where it stands and the live levels take over from there.
        lifted_ = false;
        for (auto& bar : bars_) bar->jumpTo(bar->value());
    }
    for (int i = 0; i < barCount; ++i) {
        MotionAnimation& bar = *bars_[std::size_t(i)];
        const double level = levels[std::size_t(i)];
        if (std::abs(bar.target() - level) > 1e-9) bar.animateTo(level, MotionEffect::meter());
    }
}

void MediaWaveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF frame(QPointF((width() - rowWidth) / 2, (height() - frameHeight) / 2), QSizeF(rowWidth, frameHeight));
    painter.translate(frame.center());
    painter.scale(drawingScale_, drawingScale_);
    painter.translate(-frame.center());
    paintBars(painter, frame, scales(), colour_);
}

void MediaWaveView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restart();
}

void MediaWaveView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    restart();
}

}  // namespace corvane

#include "moc_MediaWave.cpp"
