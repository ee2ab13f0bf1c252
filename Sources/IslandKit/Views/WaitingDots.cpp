/*
 * Paints three dots that pulse one after another. While the widget is shown a timer asks for
 * repaints, and each paint works the opacities out afresh from the time since showing, so a late
 * or dropped frame does not slow the pulse. Under reduce motion neither clock nor timer starts,
 * and the dots stand still at one opacity.
 */
#include "IslandKit/Views/WaitingDots.hpp"

#include <QEasingCurve>
#include <QPainter>
#include <QVariant>
#include <cmath>

namespace corvane {

namespace {
// The nearest "reduceMotion" property up the parents, false when none sets it.
bool dotsReduceMotion(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        const QVariant value = w->property("reduceMotion");
        // The first valid value wins, so a widget can set false below a parent that says true.
        if (value.isValid()) return value.toBool();
    }
    return false;
}
}  // namespace

WaitingDots::WaitingDots(QColor tint, QWidget* parent) : QWidget(parent), tint_(tint) {
    setFixedSize(20, 12);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    breath_.setInterval(33);
    connect(&breath_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void WaitingDots::setTint(QColor tint) {
    tint_ = tint;
    update();
}

void WaitingDots::setScale(double scale) {
    scale_ = scale;
    update();
}

void WaitingDots::setGroupOpacity(double opacity) {
    group_ = opacity;
    update();
}

double WaitingDots::dotOpacity(int index, double seconds) const {
    if (dotsReduceMotion(this)) return 0.6;
    // Each dot starts 0.18 s after the one before it, then eases between 0.25 and 1 over 0.55 s,
    // reversing every time.
    const double t = seconds - index * 0.18;
    // A dot whose turn has not come waits at the value its easing starts from, so it sets off
    // without a jump.
    if (t <= 0) return 0.25;
    const double cycles = t / 0.55;
    const double within = cycles - std::floor(cycles);
    // Odd half-cycles run backwards. The first dot at 0.6875 s is 1.25 cycles in, so 0.25 becomes
    // 0.75, which eases to 0.875 and gives an opacity of about 0.91.
    const bool back = static_cast<long long>(std::floor(cycles)) % 2 == 1;
    const double eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(back ? 1 - within : within);
    return 0.25 + 0.75 * eased;
}

void WaitingDots::paintEvent(QPaintEvent*) {
    if (group_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Scales about the centre of the 20 × 12 widget, so the group grows and shrinks in place.
    painter.translate(10, 6);
    painter.scale(scale_, scale_);
    painter.translate(-10, -6);
    // The clock is invalid until a show has started it; time 0 then stands in.
    const double seconds = since_.isValid() ? since_.elapsed() / 1000.0 : 0;
    for (int i = 0; i < 3; ++i) {
        painter.setOpacity(group_ * dotOpacity(i, seconds));
        painter.setBrush(tint_);
        // The dots start at 0.25, 7.75 and 15.25; the last ends at 19.75, leaving the same margin
        // on both sides.
        painter.drawEllipse(QRectF(0.25 + i * 7.5, 3.75, 4.5, 4.5));
    }
}

void WaitingDots::showEvent(QShowEvent*) {
    if (dotsReduceMotion(this)) return;
    since_.start();
    breath_.start();
}

void WaitingDots::hideEvent(QHideEvent*) { breath_.stop(); }

}  // namespace corvane

#include "moc_WaitingDots.cpp"
