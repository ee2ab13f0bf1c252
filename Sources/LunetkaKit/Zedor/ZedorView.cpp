/*
 * Draws the mascot from a look made of expression, lid, gaze, colours and an optional fill level,
 * and keeps it blinking while it is shown. The setters and two animations change the widget's
 * state, and paintEvent() turns that state into a look for paintZedor(), which itself needs no
 * widget. A single-shot timer takes the blink through waiting, closing and opening; showing,
 * hiding, a new motion or a changed reduce-motion setting starts that cycle over.
 */
#include "LunetkaKit/Zedor/ZedorView.hpp"

#include <QPainter>
#include <cmath>

#include "LunetkaKit/Theme/Theme.hpp"

namespace corvane {

namespace {
// Rounds instead of truncating, so a product just under a whole number does not come out one
// short: 2.967 s gives 2967 ms.
int milliseconds(double seconds) { return int(std::lround(seconds * 1000)); }
}  // namespace

void paintZedor(QPainter& painter, const QRectF& rect, const ZedorLook& look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPainterPath body = ZedorBody::path(rect);
    if (!look.fill) {
        painter.fillPath(body, look.body);
    } else {
        QColor faint = look.body;
        // The alpha is scaled, not replaced, so a tint with an alpha of 0.5 becomes 0.21 here.
        faint.setAlphaF(look.body.alphaF() * 0.42f);
        painter.fillPath(body, faint);
        // This inner save confines the level's clip to the body; the eyes are drawn later and must
        // not be cut by it.
        painter.save();
        painter.setClipPath(ZedorFillLevel{*look.fill}.path(rect), Qt::IntersectClip);
        painter.fillPath(body, look.body);
        painter.restore();
    }
    painter.fillPath(ZedorEyes{look.expression, look.lid, look.gaze}.path(rect), look.eyes);
    if (look.expression == ZedorExpression::stressed) {
        painter.fillPath(ZedorSweat{false}.path(rect), Theme::zedorSweat());
        painter.fillPath(ZedorSweat{true}.path(rect), look.eyes);
    }
    painter.restore();
}

ZedorView::ZedorView(ZedorExpression expression, ZedorMotion motion, QWidget* parent)
    : QWidget(parent), expression_(expression), motion_(motion) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Decorative: screen readers hear the control that holds the mascot, never the mascot.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    blinkTimer_.setSingleShot(true);
    connect(&blinkTimer_, &QTimer::timeout, this, &ZedorView::blinkStep);
    connect(&lid_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&fill_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

std::optional<double> ZedorView::blinkInterval(ZedorMotion motion, bool reduceMotion) {
    if (reduceMotion) return std::nullopt;
    switch (motion) {
        case ZedorMotion::still:
            return std::nullopt;
        case ZedorMotion::breathing:
            return 6.5;
        case ZedorMotion::working:
            return 2.967;
    }
    return std::nullopt;
}

void ZedorView::setExpression(ZedorExpression expression) {
    if (expression_ == expression) return;
    expression_ = expression;
    update();
}

void ZedorView::setMotion(ZedorMotion motion) {
    // Setting the same motion again must not restart the wait, or repeated calls could put the
    // blink off indefinitely.
    if (motion_ == motion) return;
    motion_ = motion;
    restartBlink();
}

void ZedorView::setTint(std::optional<QColor> tint) {
    if (tint_ == tint) return;
    tint_ = tint;
    update();
}

QColor ZedorView::bodyColour() const { return tint_.value_or(Theme::zedorBody(this)); }

void ZedorView::setFill(std::optional<double> fill, std::optional<MotionCurve> curve) {
    // Kept apart from the level because none and 0 differ: none paints the whole body in full
    // colour, while 0 still takes the faint body with a level on top. Clearing sets the level to
    // 0, so a later animated fill rises from there.
    hasFill_ = fill.has_value();
    if (!fill) {
        fill_.jumpTo(0);
    } else if (curve) {
        fill_.animateTo(*fill, *curve);
    } else {
        fill_.jumpTo(*fill);
    }
    update();
}

std::optional<double> ZedorView::fill() const {
    if (!hasFill_) return std::nullopt;
    return fill_.value();
}

void ZedorView::setReduceMotion(bool reduceMotion) {
    if (reduceMotion_ == reduceMotion) return;
    reduceMotion_ = reduceMotion;
    restartBlink();
}

ZedorLook ZedorView::look() const { return {expression_, lid(), {0, 0}, bodyColour(), Theme::zedorEyes(this), fill()}; }

void ZedorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintZedor(painter, QRectF(rect()), look());
}

void ZedorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restartBlink();
}

void ZedorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    restartBlink();
}

// The first blink comes one whole interval after the mascot shows or its cadence changes; a
// blink that is cut short leaves the eyes open.
void ZedorView::restartBlink() {
    blinkTimer_.stop();
    step_ = BlinkStep::waiting;
    lid_.jumpTo(1);
    // A widget that is not visible gets no interval, so the timer stays stopped while it is
    // hidden.
    runningInterval_ = isVisible() ? blinkInterval(motion_, reduceMotion_) : std::nullopt;
    if (runningInterval_) blinkTimer_.start(milliseconds(*runningInterval_));
}

// Each timeout starts the next phase and arms the timer for its length. The wait begins only when
// the opening is over, so working blinks start 2.967 s plus the closing and opening times apart.
void ZedorView::blinkStep() {
    switch (step_) {
        case BlinkStep::waiting:
            step_ = BlinkStep::closing;
            lid_.animateTo(closedLid, {Timed{TimingCurve::easeIn(), closingSeconds}});
            blinkTimer_.start(milliseconds(closingSeconds));
            break;
        case BlinkStep::closing:
            step_ = BlinkStep::opening;
            lid_.animateTo(1, {Timed{TimingCurve::easeOut(), openingSeconds}});
            blinkTimer_.start(milliseconds(openingSeconds));
            break;
        case BlinkStep::opening:
            step_ = BlinkStep::waiting;
            if (runningInterval_) blinkTimer_.start(milliseconds(*runningInterval_));
            break;
    }
}

}  // namespace corvane
