/*
 * Paints the mascot from a plain description of its look, times its blinks and wraps both in a
 * widget. Setters store state and then ask for a repaint or restart the blink; each paint gathers
 * the current state through look() and hands it to paintMascot(). The blink is a three-step
 * machine on one single-shot timer, with the lid animated alongside, and the widget changes its
 * cadence only through restartBlink().
 */
#include "IslandKit/Mascot/MascotView.hpp"

#include <QPainter>
#include <cmath>

#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {
// Rounds rather than truncates, so a product that lands just under a whole number still gives the
// intended milliseconds.
int milliseconds(double seconds) { return int(std::lround(seconds * 1000)); }
}  // namespace

void paintMascot(QPainter& painter, const QRectF& rect, const MascotLook& look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPainterPath body = MascotBody::path(rect);
    if (!look.fill) {
        painter.fillPath(body, look.body);
    } else {
        QColor faint = look.body;
        // Scales the colour's own alpha, so a tint at 0.5 becomes 0.21 instead of jumping to 0.42.
        faint.setAlphaF(look.body.alphaF() * 0.42f);
        painter.fillPath(body, faint);
        painter.save();
        // The clip sits in its own save/restore pair: left in place, it would also cut off the
        // eyes and the drop.
        painter.setClipPath(MascotFillLevel{*look.fill}.path(rect), Qt::IntersectClip);
        painter.fillPath(body, look.body);
        painter.restore();
    }
    painter.fillPath(MascotEyes{look.expression, look.lid, look.gaze}.path(rect), look.eyes);
    if (look.expression == MascotExpression::stressed) {
        painter.fillPath(MascotSweat{false}.path(rect), Theme::mascotSweat());
        painter.fillPath(MascotSweat{true}.path(rect), look.eyes);
    }
    painter.restore();
}

MascotBlink::MascotBlink(QWidget* view) : QObject(view) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &MascotBlink::step);
    connect(&lid_, &QVariantAnimation::valueChanged, view, qOverload<>(&QWidget::update));
}

std::optional<double> MascotBlink::interval(MascotMotion motion, bool reduceMotion) {
    if (reduceMotion) return std::nullopt;
    switch (motion) {
        case MascotMotion::still:
            return std::nullopt;
        case MascotMotion::breathing:
            return 6.5;
        case MascotMotion::working:
            return 2.967;
    }
    return std::nullopt;
}

// The first blink comes one whole interval after the mascot shows or its cadence changes; a blink
// that is cut short leaves the eyes open.
void MascotBlink::run(std::optional<double> interval) {
    timer_.stop();
    step_ = Step::waiting;
    // jumpTo() stops a lid still in motion and emits valueChanged, which repaints the view.
    lid_.jumpTo(1);
    running_ = interval;
    if (running_) timer_.start(milliseconds(*running_));
}

// Each timeout ends the current step and times the next. The interval runs from open eyes to the
// next closing, so at 2.967 s blinks start about every 2.967 + 0.08 + 0.086 = 3.133 s.
void MascotBlink::step() {
    switch (step_) {
        case Step::waiting:
            step_ = Step::closing;
            lid_.animateTo(closedLid, {Timed{TimingCurve::easeIn(), closingSeconds}});
            timer_.start(milliseconds(closingSeconds));
            break;
        case Step::closing:
            step_ = Step::opening;
            lid_.animateTo(1, {Timed{TimingCurve::easeOut(), openingSeconds}});
            timer_.start(milliseconds(openingSeconds));
            break;
        case Step::opening:
            step_ = Step::waiting;
            if (running_) timer_.start(milliseconds(*running_));
            break;
    }
}

MascotView::MascotView(MascotExpression expression, MascotMotion motion, QWidget* parent)
    : QWidget(parent), expression_(expression), motion_(motion) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Decorative: screen readers hear the control that holds the mascot, never the mascot.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    connect(&fill_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void MascotView::setExpression(MascotExpression expression) {
    if (expression_ == expression) return;
    expression_ = expression;
    update();
}

void MascotView::setMotion(MascotMotion motion) {
    // An unchanged motion must not reach restartBlink(), or repeated calls would keep putting off
    // the next blink.
    if (motion_ == motion) return;
    motion_ = motion;
    restartBlink();
}

void MascotView::setTint(std::optional<QColor> tint) {
    if (tint_ == tint) return;
    tint_ = tint;
    update();
}

QColor MascotView::bodyColour() const { return tint_.value_or(Theme::mascotBody(this)); }

void MascotView::setFill(std::optional<double> fill, std::optional<MotionCurve> curve) {
    hasFill_ = fill.has_value();
    if (!fill) {
        // Back to 0 while no fill shows, so a later level given with a curve rises from the
        // bottom: 0.6 runs from 0 to 0.6.
        fill_.jumpTo(0);
    } else if (curve) {
        fill_.animateTo(*fill, *curve);
    } else {
        fill_.jumpTo(*fill);
    }
    update();
}

// Reports the level as drawn at this moment, not the target a curve is still heading for.
std::optional<double> MascotView::fill() const {
    if (!hasFill_) return std::nullopt;
    return fill_.value();
}

void MascotView::setReduceMotion(bool reduceMotion) {
    if (reduceMotion_ == reduceMotion) return;
    reduceMotion_ = reduceMotion;
    restartBlink();
}

MascotLook MascotView::look() const {
    return {expression_, lid(), {0, 0}, bodyColour(), Theme::mascotEyes(this), fill()};
}

void MascotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMascot(painter, QRectF(rect()), look());
}

void MascotView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restartBlink();
}

void MascotView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    restartBlink();
}

// The show and hide handlers rely on isVisible() already having its new value when Qt delivers the
// event.
void MascotView::restartBlink() { blink_.run(isVisible() ? blinkInterval(motion_, reduceMotion_) : std::nullopt); }

}  // namespace corvane

#include "moc_MascotView.cpp"
