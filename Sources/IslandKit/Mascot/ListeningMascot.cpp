/*
 * Draws the mascot's two moods from three inputs: the time, the voice level and the reduce-motion
 * switch. On a paint event the clock is read once and paintAt() turns it into a lid, a gaze and a
 * painter transform, then hands these to paintMascot(). The frame timer and the level animation
 * compute nothing of the picture themselves; they only ask for repaints, so a late or dropped
 * frame never shifts the motion.
 */
#include "IslandKit/Mascot/ListeningMascot.hpp"

#include <QDateTime>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {
// fmod keeps the sign of t, and t is negative for a clock set before 2001, so the period is added
// back: −1 with a period of 4.2 gives 3.2.
double positiveModulo(double t, double period) {
    const double r = std::fmod(t, period);
    return r < 0 ? r + period : r;
}
}  // namespace

double ListeningMascot::listeningLid(double t) {
    const double p = positiveModulo(t, 4.2) / 4.2;
    // The blink is centred at phase 0.85, 3.57 s into each cycle. The lid falls to 0.23 there and
    // is back at 1 a phase of 0.02 (0.084 s) to either side, so the two branches meet without a
    // jump.
    const double d = std::abs(p - 0.85);
    return d < 0.02 ? 0.23 + 0.77 * d / 0.02 : 1.0;
}

double ListeningMascot::listeningTilt(double t) { return 2.5 * std::sin(2 * std::numbers::pi * t / 2.6) - 7; }

QPointF ListeningMascot::thinkingGaze(double t) { return MascotEyes::glance(positiveModulo(t, 3.6) / 3.6); }

double ListeningMascot::thinkingBob(double t) { return 1.5 * std::sin(std::numbers::pi * t); }

QTransform ListeningMascot::voiceStretch(double level, const QRectF& rect) {
    const double x = rect.center().x(), y = rect.bottom();
    // Qt applies the left factor first: bottom centre to the origin, scale, then back. At level 1
    // the content is 3 % wider, 8 % taller and 0.75 higher.
    return QTransform::fromTranslate(-x, -y) * QTransform::fromScale(1 + 0.03 * level, 1 + 0.08 * level) *
           QTransform::fromTranslate(x, y - 0.75 * level);
}

ListeningMascot::ListeningMascot(QWidget* parent) : QWidget(parent), tint_(Theme::running()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    now_ = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; };
    // Rounded up to 34 ms; 33 ms would exceed the 30 frames a second.
    frames_.setInterval(int(std::ceil(1000.0 / framesPerSecond)));
    connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&level_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ListeningMascot::setThinking(bool thinking) {
    if (thinking_ == thinking) return;
    thinking_ = thinking;
    update();
}

void ListeningMascot::setLevel(double level) {
    // The level is not drawn while thinking, so it jumps, and listening resumes from the latest
    // value.
    if (thinking_) {
        level_.jumpTo(level);
    } else if (reduceMotion_) {
        level_.animateTo(level, {Timed{TimingCurve::easeInOut(), 0.35}});
    } else {
        level_.animateTo(level, {Spring{0.5, 1.0}});
    }
}

void ListeningMascot::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

void ListeningMascot::setReduceMotion(bool reduceMotion) {
    reduceMotion_ = reduceMotion;
    updateFrames();
    update();
}

void ListeningMascot::setClock(std::function<double()> now) { now_ = std::move(now); }

void ListeningMascot::paintAt(QPainter& painter, const QRectF& rect, double secondsSince1970) const {
    const double t = referenceSeconds(secondsSince1970);
    MascotLook look{MascotExpression::attentive, 1, {0, 0}, tint_, Theme::mascotEyes(this), std::nullopt};
    painter.save();
    if (thinking_) {
        look.expression = MascotExpression::curious;
        if (!reduceMotion_) {
            look.gaze = thinkingGaze(t);
            painter.translate(0, thinkingBob(t));
        }
    } else {
        QTransform frame = voiceStretch(level_.value(), rect);
        if (!reduceMotion_) {
            look.lid = listeningLid(t);
            look.gaze = QPointF(-7, -6);
            const QPointF pivot(rect.center().x(), rect.bottom());
            // The tilt comes after the stretch and turns about the unraised bottom centre.
            frame *= QTransform::fromTranslate(-pivot.x(), -pivot.y()) * QTransform().rotate(listeningTilt(t)) *
                     QTransform::fromTranslate(pivot.x(), pivot.y());
        }
        // Combining keeps any transform the caller already set on the painter.
        painter.setTransform(frame, true);
    }
    paintMascot(painter, rect, look);
    painter.restore();
}

QRectF ListeningMascot::mascotFrame(QSize size) {
    return QRectF(QPointF(overflow, overflow), QSizeF(size) - QSizeF(2 * overflow, 2 * overflow));
}

void ListeningMascot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintAt(painter, mascotFrame(size()), now_());
}

void ListeningMascot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateFrames();
}

void ListeningMascot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateFrames();
}

void ListeningMascot::updateFrames() {
    // Has to run after each change of visibility or reduce motion, the two things it depends on.
    if (isVisible() && !reduceMotion_)
        frames_.start();
    else
        frames_.stop();
}

}  // namespace corvane

#include "moc_ListeningMascot.cpp"
