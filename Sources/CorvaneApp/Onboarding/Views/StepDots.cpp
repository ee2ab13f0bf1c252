/*
 * Draws the row of step capsules and slides the wide one when the step changes. Two values drive
 * it: the target step, which changes at once and feeds the accessible name and resting geometry,
 * and the animated position, which only painting reads. Each tick of the animation asks for a
 * repaint.
 */
#include "CorvaneApp/Onboarding/Views/StepDots.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/Onboarding/Views/OnboardingGlass.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Same values as StepFade::curve, so dots and fading step keep one pace; change both together.
MotionCurve stepCurve(bool reduceMotion) {
    if (reduceMotion) return MotionCurve{Timed{TimingCurve::easeInOut(), 0.2}};
    return MotionCurve{Spring{0.3, 1.0}};
}

}  // namespace

// Initialisers run in declaration order: the clamp of the step needs the count, which is at least
// 1, and the position starts at rest on that step.
StepDots::StepDots(int count, int current, QWidget* parent)
    : QWidget(parent), count_(std::max(1, count)), current_(std::clamp(current, 0, count_ - 1)), position_(current_) {
    setFixedSize(sizeHint());
    connect(&position_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    describe();
}

void StepDots::setCurrent(int current, bool reduceMotion) {
    current = std::clamp(current, 0, count_ - 1);
    // Compared after clamping, so a request past the end while on the last step starts no motion.
    if (current == current_) return;
    current_ = current;
    position_.animateTo(current_, stepCurve(reduceMotion));
    describe();
    update();
}

void StepDots::describe() {
    setAccessibleName(
        qs(l10n::tr("Step %lld of %lld", {static_cast<long long>(current_ + 1), static_cast<long long>(count_)})));
}

// Five steps take 18 + 4 × 12 = 66 by 6.
QSize StepDots::sizeHint() const { return {wide + (count_ - 1) * (dot + gap), dot}; }

QRectF StepDots::capsule(int index) const {
    double x = 0;
    for (int i = 0; i < index; ++i) x += (i == current_ ? wide : dot) + gap;
    return {x, 0, double(index == current_ ? wide : dot), double(dot)};
}

void StepDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Each capsule widens by how close the moving position is to it, so the wide one slides.
    const double at = position_.value();
    double x = 0;
    for (int i = 0; i < count_; ++i) {
        // Halfway from step 1 to 2, at 1.5, both have closeness 0.5 and are 12 wide: together 24,
        // as at rest (18 + 6), so the row keeps its length.
        const double closeness = std::clamp(1.0 - std::abs(at - i), 0.0, 1.0);
        const double width = dot + (wide - dot) * closeness;
        QColor faint(255, 255, 255, 26);
        QColor accent = onboardingAccent();
        QColor fill = QColor::fromRgbF(faint.redF() + (accent.redF() - faint.redF()) * closeness,
                                       faint.greenF() + (accent.greenF() - faint.greenF()) * closeness,
                                       faint.blueF() + (accent.blueF() - faint.blueF()) * closeness,
                                       faint.alphaF() + (accent.alphaF() - faint.alphaF()) * closeness);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(x, 0, width, dot), dot / 2.0, dot / 2.0);
        x += width + gap;
    }
}

}  // namespace corvane

#include "moc_StepDots.cpp"
