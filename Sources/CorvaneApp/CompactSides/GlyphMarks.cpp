/*
 * Draws three small marks: a cup symbol, a level bar, and a mascot that fills up while work runs
 * and is full once it is done. The cloud works out its look from the clock and the finishing
 * animation at each paint, so its timer and that animation only ask for repaints. updateTimeline()
 * decides from visibility, glance and reduce motion whether frames and blinking run, and has to be
 * called after a change of any of the three.
 */
#include "CorvaneApp/CompactSides/GlyphMarks.hpp"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {
double systemNow() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }
}  // namespace

KeepAwakeCup::KeepAwakeCup(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void KeepAwakeCup::paintCup(QPainter& painter, const QRectF& square) {
    drawSymbol(painter, "cup.and.saucer.fill", square, Theme::textSecondary());
}

void KeepAwakeCup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCup(painter, QRectF((width() - size) / 2, (height() - size) / 2, size, size));
}

double OutputLevelBar::fillWidth(float level) {
    const double clamped = level <= 0 ? 0.0 : level > 1 ? 1.0 : double(level);
    return clamped * trackWidth;
}

void OutputLevelBar::paintBar(QPainter& painter, const QRectF& track, float level) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor faint = Theme::textSecondary();
    faint.setAlphaF(faint.alphaF() * 0.25f);
    const double radius = track.height() / 2;
    painter.setBrush(faint);
    painter.drawRoundedRect(track, radius, radius);
    // fillWidth() counts in units of trackWidth, so its result is scaled to the track given: level
    // 0.25 on a track 40 wide fills 10.
    const double filled = fillWidth(level) * track.width() / trackWidth;
    if (filled > 0) {
        painter.setBrush(Theme::textSecondary());
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(filled, track.height())), std::min(radius, filled / 2),
                                radius);
    }
    painter.restore();
}

OutputLevelBar::OutputLevelBar(float level, QWidget* parent) : QWidget(parent), level_(level) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void OutputLevelBar::setLevel(float level) {
    if (level_ == level) return;
    level_ = level;
    update();
}

void OutputLevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBar(painter, QRectF(0, (height() - trackHeight) / 2, trackWidth, trackHeight), level_);
}

// Starts ten seconds along its curve: at 0 s, x is 10 and the fill about 0.86, from where it nears
// 0.94 without going beyond, so a working cloud never gets full. Both branches give 0.12 at x =
// 0.9, so there is no jump between them.
double DropWorkCloud::workingFill(double seconds) {
    const double x = seconds + 10;
    if (x > 0.9) return 0.12 + 0.82 * (1 - std::exp(-0.25 * (x - 0.9)));
    // Only when the clock went back more than 9.1 s since the cloud showed.
    return std::max(x, 0.0) / 0.9 * 0.12;
}

DropWorkCloud::DropWorkCloud(DropWorkGlance glance, QWidget* parent)
    : QWidget(parent),
      glance_(glance),
      now_(systemNow),
      started_(systemNow()),
      hop_(this, 2, true, glance == DropWorkGlance::done, [this] { return reduceMotion_; }) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&doneFill_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// The start is read again because two clocks need not count from the same zero; `now` is called at
// once and has to be callable.
void DropWorkCloud::setClock(std::function<double()> now) {
    now_ = std::move(now);
    started_ = now_();
}

void DropWorkCloud::setGlance(DropWorkGlance glance) {
    if (glance_ == glance) return;
    // Read first, so that the fill rises from where the working cloud stands, such as 0.86, to 1.
    // The spring is damped below critical and may swing past 1 before it settles.
    const double from = workingFill(now_() - started_);
    glance_ = glance;
    if (glance_ == DropWorkGlance::done) {
        doneFill_.jumpTo(from);
        doneFill_.animateTo(
            1, reduceMotion_ ? MotionCurve{Timed{TimingCurve::easeInOut(), 0.3}} : MotionCurve{Spring{0.35, 0.55}});
    }
    hop_.setCelebrating(glance_ == DropWorkGlance::done);
    updateTimeline();
    update();
}

// The hop reads the flag through its callback; a finishing fill already under way keeps the curve
// it began with.
void DropWorkCloud::setReduceMotion(bool reduceMotion) {
    if (reduceMotion_ == reduceMotion) return;
    reduceMotion_ = reduceMotion;
    updateTimeline();
}

MascotLook DropWorkCloud::look() const {
    const bool working = glance_ == DropWorkGlance::working;
    return {working ? MascotExpression::curious : MascotExpression::happy,
            blink_.lid(),
            {},
            working ? Theme::running() : Theme::done(),
            Theme::mascotEyes(this),
            working ? workingFill(now_() - started_) : doneFill_.value()};
}

void DropWorkCloud::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF frame((width() - 17) / 2.0, (height() - 15) / 2.0, 17, 15);
    painter.setTransform(MascotHop::transform(hop_.pose(), frame));
    paintMascot(painter, frame, look());
}

void DropWorkCloud::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The fill starts over at about 0.86 with each showing, not with the building of the widget.
    started_ = now_();
    hop_.appeared();
    updateTimeline();
}

void DropWorkCloud::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // On hide() the widget already counts as not visible here, so this stops the frames.
    updateTimeline();
}

// Redrawn every display frame while the work runs (once a second with reduce motion); a finished
// cloud costs no redraws.
void DropWorkCloud::updateTimeline() {
    const bool working = glance_ == DropWorkGlance::working;
    if (isVisible() && working) {
        frames_.start(reduceMotion_ ? 1000 : 16);
    } else {
        frames_.stop();
    }
    // A finished cloud in view asks for the still interval; one out of view gets none.
    blink_.run(isVisible() ? MascotBlink::interval(working ? MascotMotion::working : MascotMotion::still, reduceMotion_)
                           : std::nullopt);
}

}  // namespace corvane

#include "moc_GlyphMarks.cpp"
