/*
 * Fades a picture of the leaving step out over the new one. The caller takes the still while the
 * old step is on screen, swaps the content, then starts the fade, whose progress runs from 0 to 1.
 */
#include "CorvaneApp/Onboarding/Views/StepFade.hpp"

#include <QPainter>
#include <algorithm>

namespace corvane {

MotionCurve StepFade::curve(bool reduceMotion) {
    if (reduceMotion) return MotionCurve{Timed{TimingCurve::easeInOut(), 0.2}};
    return MotionCurve{Spring{0.3, 1.0}};
}

QPixmap StepFade::still(QWidget* content) {
    // Taken from the whole window, so that the still carries whatever ground is drawn under the
    // content (the island's surface, the window's own), and fading it out uncovers the new step.
    QWidget* top = content->window();
    // Whatever overlaps the content in the window is grabbed too, so a fade still running has to
    // be hidden first.
    return top->grab(QRect(content->mapTo(top, QPoint(0, 0)), content->size()));
}

StepFade::StepFade(QWidget* host, const QRect& area, const QPixmap& old, std::optional<QColor> ground)
    : QWidget(host), old_(old), ground_(ground), progress_(0) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(area);
    connect(&progress_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Deferred, because the animation sending this signal is a member and would be destroyed
    // during its own emission. Holders need a guarded pointer.
    connect(&progress_, &QAbstractAnimation::finished, this, &QObject::deleteLater);
}

StepFade* StepFade::start(QWidget* host, const QRect& area, const QPixmap& old, std::optional<QColor> ground,
                          bool reduceMotion) {
    auto* fade = new StepFade(host, area, old, ground);
    fade->raise();
    // A child added to a host already on screen stays hidden until shown.
    fade->show();
    fade->progress_.animateTo(1, curve(reduceMotion));
    return fade;
}

void StepFade::holdAt(double progress) {
    progress_.jumpTo(std::clamp(progress, 0.0, 1.0));
    update();
}

void StepFade::paintEvent(QPaintEvent*) {
    // Progress 0.25 paints at opacity 0.75.
    const double left = 1 - std::clamp(progress_.value(), 0.0, 1.0);
    if (left <= 0) return;
    QPainter painter(this);
    painter.setOpacity(left);
    if (ground_) painter.fillRect(rect(), *ground_);
    painter.drawPixmap(0, 0, old_);
}

}  // namespace corvane

#include "moc_StepFade.cpp"
