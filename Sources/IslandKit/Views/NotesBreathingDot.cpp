#include "IslandKit/Views/NotesBreathingDot.hpp"

#include <QPainter>
#include <cmath>

#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

NotesBreath::NotesBreath(QWidget* view) : QObject(view) {
    connect(&opacity_, &QVariantAnimation::valueChanged, view, qOverload<>(&QWidget::update));
}

void NotesBreath::start(bool reduceMotion) {
    opacity_.jumpTo(1);
    if (!reduceMotion) opacity_.animateTo(0.5, MotionEffect::notesBreath());
}

void NotesBreath::stop() { opacity_.jumpTo(1); }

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
