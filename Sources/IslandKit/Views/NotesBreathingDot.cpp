/*
 * Keeps the breath's clock and paints the dot from the opacity it holds. Showing the widget starts
 * the clock and hiding it stops it. Each timeout reads the curve at the time elapsed since the
 * start, stores the opacity, arms the timer for the next visible change and asks for a repaint.
 * Painting only reads the stored opacity, so a repaint for another reason does not move the breath
 * on.
 */
#include "IslandKit/Views/NotesBreathingDot.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

NotesBreath::NotesBreath(QWidget* view) : QObject(view), view_(view) {
    frames_.setSingleShot(true);
    frames_.setInterval(kFrameMilliseconds);
    connect(&frames_, &QTimer::timeout, this, &NotesBreath::frame);
}

// Reads the curve ahead in strides of 10 ms until it stands a step away from `shown`, in either
// direction. With 1 shown the wait ends at about 0.9. With 0.55 shown on the way down, the low of
// 0.5 is only half a step off, so the wait runs through the turn towards 0.65. The 1e-9 accepts a
// difference that rounding leaves just short of a step.
int NotesBreath::untilNextStep(double seconds, double shown) {
    constexpr int kLook = 10;  // milliseconds between the curve's readings
    int after = kFrameMilliseconds;
    while (after < 1000 && std::abs(opacityAt(seconds + after / 1000.0) - shown) < kOpacityStep - 1e-9) after += kLook;
    return std::min(after, 1000);
}

double NotesBreath::opacityAt(double seconds) {
    // The curve runs there and back for ever: from 1 towards 0.5 and back.
    static const MotionCurve breath = MotionEffect::notesBreath();
    return 1 - 0.5 * breath.progress(std::max(0.0, seconds));
}

void NotesBreath::start(bool reduceMotion) {
    // Puts the opacity back to 1 first, which is what the first wait below is measured from and
    // what reduce motion leaves on screen.
    stop();
    if (reduceMotion) return;
    since_.start();
    frames_.start(untilNextStep(0, opacity_));
}

void NotesBreath::stop() {
    frames_.stop();
    if (opacity_ == 1) return;
    opacity_ = 1;
    view_->update();
}

void NotesBreath::frame() {
    const double seconds = double(since_.elapsed()) / 1000.0;
    const double next = opacityAt(seconds);
    // The timer is single-shot, so it is armed again before the early return below; otherwise one
    // unchanged reading would end the breath.
    frames_.start(untilNextStep(seconds, next));
    if (next == opacity_) return;
    opacity_ = next;
    if (area_)
        view_->update(area_());
    else
        view_->update();
}

NotesBreathingDot::NotesBreathingDot(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

QSize NotesBreathingDot::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void NotesBreathingDot::setReduceMotion(bool reduceMotion) {
    if (reduceMotion_ == reduceMotion) return;
    reduceMotion_ = reduceMotion;
    // A new setting makes a new drawing: the breath starts over (or stops) at once.
    if (isVisible()) breath_.start(reduceMotion_);
}

void NotesBreathingDot::paintDot(QPainter& painter, const QRectF& square, double opacity) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor colour = Theme::assistant();
    // Multiplies the theme colour's own alpha instead of replacing it.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    painter.setBrush(colour);
    painter.drawEllipse(square);
    painter.restore();
}

void NotesBreathingDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF square(QPointF((width() - size_) / 2, (height() - size_) / 2), QSizeF(size_, size_));
    paintDot(painter, square, breath_.opacity());
}

void NotesBreathingDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    breath_.start(reduceMotion_);
}

void NotesBreathingDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    breath_.stop();
}

}  // namespace corvane

#include "moc_NotesBreathingDot.cpp"
