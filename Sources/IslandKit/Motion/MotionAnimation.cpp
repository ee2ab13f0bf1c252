#include "IslandKit/Motion/MotionAnimation.hpp"

#include <cmath>
#include <limits>

#include "IslandKit/Motion/SettledMotion.hpp"

namespace corvane {

MotionAnimation::MotionAnimation(double value, QObject* parent)
    : QVariantAnimation(parent), target_(value), value_(value) {
    setEasingCurve(QEasingCurve::Linear);
    setStartValue(value);
    setEndValue(value);
}

double MotionAnimation::velocity() const {
    if (state() != Running) return 0;
    if (std::holds_alternative<Keyframes>(curve_.shape)) return curve_.velocity(seconds());
    return curve_.velocity(seconds(), initialVelocity_) * (target_ - start_);
}

namespace {
int settledScopes = 0;
}  // namespace

SettledMotion::SettledMotion() { ++settledScopes; }
SettledMotion::~SettledMotion() { --settledScopes; }
bool SettledMotion::active() { return settledScopes > 0; }

void MotionAnimation::animateTo(double target, const MotionCurve& curve) {
    if (SettledMotion::active()) {
        // A motion that repeats for ever has no resting place; it stays where it is.
        if (!curve.totalDuration().has_value()) return jumpTo(value_);
        if (const auto* frames = std::get_if<Keyframes>(&curve.shape))
            return jumpTo(frames->stops.empty() ? value_ : frames->value(frames->duration()));
        return jumpTo(target);
    }
    const double speed = velocity();
    stop();
    start_ = value_;
    target_ = target;
    curve_ = curve;
    const double distance = target_ - start_;
    // A spring that is already on its target but still moving swings about it, measured in units.
    initialVelocity_ = std::abs(distance) > 1e-9 ? speed / distance : 0;
    const std::optional<double> total = curve_.totalDuration(initialVelocity_);
    const double limit = std::numeric_limits<int>::max() / 1000.0;
    // Whole milliseconds, not rounded up by the last bit of a sum of seconds.
    setDuration(int(std::ceil(std::min(total.value_or(limit), limit) * 1000 - 1e-6)));
    setStartValue(start_);
    setEndValue(target_);
    start();
}

void MotionAnimation::landOnTarget() {
    connect(this, &QAbstractAnimation::finished, this, [this] {
        if (value_ != target_) jumpTo(target_);
    });
}

void MotionAnimation::jumpTo(double value) {
    stop();
    start_ = target_ = value_ = value;
    setStartValue(value);
    setEndValue(value);
    emit valueChanged(value);
}

QVariant MotionAnimation::interpolated(const QVariant&, const QVariant&, qreal) const {
    // Qt also interpolates when start and end values are set; only a running motion moves us.
    if (state() != Running) return value_;
    if (std::holds_alternative<Keyframes>(curve_.shape))
        value_ = curve_.progress(seconds());
    else
        value_ = start_ + (target_ - start_) * curve_.progress(seconds(), initialVelocity_);
    return value_;
}

MotionCurve motionCurve(Motion motion, bool reduceMotion) {
    const std::optional<Spring> spring = motionSpring(motion);
    if (reduceMotion || !spring) return {CubicInOut{motionDuration(motion, true)}};
    return {*spring};
}

}  // namespace corvane

#include "moc_MotionAnimation.cpp"
