#include "CorvaneApp/CompactSides/MediaWave.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Motion/SettledMotion.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The canned rise of bar `index`: up and down for ever, each way eased over 0.62 s, later per bar.
MotionCurve cannedCurve(int index) {
    return MotionCurve{Timed{TimingCurve::easeInOut(), MediaWaveView::riseSeconds},
                       MediaWaveView::staggerSeconds * index, Repeat{std::nullopt, true}};
}

}  // namespace

void MediaWaveView::Bar::jumpTo(double to) {
    value = start = target = to;
    moving = false;
}

double MediaWaveView::Bar::velocity(double now) const {
    if (!moving) return 0;
    const double seconds = now - startedAt;
    if (std::holds_alternative<Keyframes>(curve.shape)) return curve.velocity(seconds);
    return curve.velocity(seconds, initialVelocity) * (target - start);
}

// As the island's motions do: from where the bar stands, keeping its speed, and at once where the
// motion is settled (pictures and tests).
void MediaWaveView::Bar::animateTo(double to, const MotionCurve& along, double now) {
    if (SettledMotion::active()) {
        if (!along.totalDuration().has_value()) return jumpTo(value);
        if (const auto* frames = std::get_if<Keyframes>(&along.shape))
            return jumpTo(frames->stops.empty() ? value : frames->value(frames->duration()));
        return jumpTo(to);
    }
    const double speed = velocity(now);
    start = value;
    target = to;
    curve = along;
    const double distance = target - start;
    initialVelocity = std::abs(distance) > 1e-9 ? speed / distance : 0;
    startedAt = now;
    moving = true;
}

bool MediaWaveView::Bar::step(double now) {
    if (!moving) return false;
    double seconds = now - startedAt;
    if (const std::optional<double> total = curve.totalDuration(initialVelocity); total && seconds >= *total) {
        seconds = *total;
        moving = false;
    }
    const double before = value;
    if (std::holds_alternative<Keyframes>(curve.shape))
        value = curve.progress(seconds);
    else
        value = start + (target - start) * curve.progress(seconds, initialVelocity);
    return value != before;
}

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
    clock_.start();
    frames_.setInterval(frameMilliseconds);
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
    for (int i = 0; i < barCount; ++i) out[std::size_t(i)] = bars_[std::size_t(i)].value;
    return out;
}

QSize MediaWaveView::sizeHint() const { return {int(std::ceil(rowWidth)), int(frameHeight)}; }

void MediaWaveView::followLevels(const LevelFollowing& follow) {
    told_ = follow && follow(this, [this] { levelsMoved(); });
    restart();
}

// Untold live bars follow the levels each frame, told ones each change; canned ones are lifted
// once when the wave comes on screen animated and with full motion, and otherwise stand at 42 %.
void MediaWaveView::restart() {
    frames_.stop();
    frames_.setInterval(frameMilliseconds);
    quietFrames_ = 0;
    lifted_ = false;
    for (Bar& bar : bars_) bar.jumpTo(restingScale);
    update();
    if (!isVisible()) return;
    const std::vector<double> levels = levels_ ? levels_() : std::vector<double>{};
    if (isLive(levels, reduceMotion_)) {
        if (told_) return takeLevels(levels);
        tick();
        frames_.start();
        return;
    }
    // With less motion the wave stands still whatever the levels do.
    if (reduceMotion_) return;
    // Untold levels may turn live later (the tap starts listening); keep looking for them. Told
    // ones say so themselves.
    if (!told_ || animated_) frames_.start();
    if (animated_) {
        lifted_ = true;
        const double at = now();
        for (int i = 0; i < barCount; ++i) bars_[std::size_t(i)].animateTo(1, cannedCurve(i), at);
        update();
    }
}

void MediaWaveView::tick() {
    if (onFrame_) onFrame_(frames_.interval() / 1000.0);
    const std::vector<double> levels = levels_ ? levels_() : std::vector<double>{};
    const bool live = isLive(levels, reduceMotion_);
    if (!live) {
        // Back from live to canned: start the canned wave again.
        if (!lifted_ && animated_ && !reduceMotion_) return restart();
        return advance();
    }
    if (told_) return takeLevels(levels);
    const double at = now();
    if (lifted_) {
        // The canned wave stops where it stands and the live levels take over from there.
        lifted_ = false;
        for (Bar& bar : bars_) {
            bar.step(at);
            bar.jumpTo(bar.value);
        }
    }
    for (int i = 0; i < barCount; ++i) {
        Bar& bar = bars_[std::size_t(i)];
        const double level = levels[std::size_t(i)];
        if (std::abs(bar.target - level) > 1e-9) {
            bar.step(at);
            bar.animateTo(level, MotionEffect::meter(), at);
        }
    }
    advance();
}

void MediaWaveView::levelsMoved() {
    if (!isVisible()) return;
    const std::vector<double> levels = levels_ ? levels_() : std::vector<double>{};
    if (isLive(levels, reduceMotion_)) return takeLevels(levels);
    // Back from live to canned: start the canned wave again.
    if (!lifted_ && animated_ && !reduceMotion_) restart();
}

// Told levels come as often as the sound is measured, which is about as often as a frame could
// ease between two of them: the bars stand at each as it comes, and the levels' own rise and fall
// keep the wave smooth. A canned wave still running stops at once.
void MediaWaveView::takeLevels(const std::vector<double>& levels) {
    frames_.stop();
    lifted_ = false;
    for (int i = 0; i < barCount; ++i) bars_[std::size_t(i)].jumpTo(levels[std::size_t(i)]);
    const bool moved = movedBy(visibleStep);
    if (moved) {
        ++stepsShown_;
        update();
    }
    // Told last: what is told may change the levels again.
    if (onLevelsShown_) onLevelsShown_(moved);
}

bool MediaWaveView::movedBy(double step) const {
    const double toDevice = drawingScale_ * devicePixelRatioF();
    for (int i = 0; i < barCount; ++i) {
        const double height = heights[std::size_t(i)] * std::max(0.0, bars_[std::size_t(i)].value) * toDevice;
        if (std::abs(height - paintedHeights_[std::size_t(i)]) >= step) return true;
    }
    return false;
}

void MediaWaveView::advance() {
    const double at = now();
    bool moved = false;
    for (Bar& bar : bars_) moved = bar.step(at) || moved;
    // A level that moves by less than half a device pixel changes no pixel worth a frame: music
    // keeps every level moving, and each frame painted costs the program and the display server.
    if (moved && movedBy(easedStep)) {
        ++stepsShown_;
        update();
        quietFrames_ = 0;
        if (frames_.interval() != frameMilliseconds) frames_.setInterval(frameMilliseconds);
    } else if (++quietFrames_ >= quietFramesBeforeSlowing && frames_.interval() != quietFrameMilliseconds) {
        frames_.setInterval(quietFrameMilliseconds);
    }
}

void MediaWaveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF frame(QPointF((width() - rowWidth) / 2, (height() - frameHeight) / 2), QSizeF(rowWidth, frameHeight));
    painter.translate(frame.center());
    painter.scale(drawingScale_, drawingScale_);
    painter.translate(-frame.center());
    paintBars(painter, frame, scales(), colour_);
    ++framesPainted_;
    const double toDevice = drawingScale_ * devicePixelRatioF();
    for (int i = 0; i < barCount; ++i)
        paintedHeights_[std::size_t(i)] =
            heights[std::size_t(i)] * std::max(0.0, bars_[std::size_t(i)].value) * toDevice;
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
