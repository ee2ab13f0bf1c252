#pragma once

#include <QVariantAnimation>

#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"

namespace corvane {

// One animated number driven by our own curves on Qt's animation timer. A new target starts from
// where the number is now and, for a spring, keeps its current speed, so a motion that is turned
// around mid-way bends instead of jumping. valueChanged() carries every frame.
class MotionAnimation final : public QVariantAnimation {
    Q_OBJECT

public:
    explicit MotionAnimation(double value = 0, QObject* parent = nullptr);

    // Moves towards `target` along `curve`. Keyframes give absolute values and ignore the target.
    void animateTo(double target, const MotionCurve& curve);
    // Puts the number at `value` at once, stopping any motion.
    void jumpTo(double value);

    // From now on a motion that comes to rest lands exactly on its target: a spring stops a hair
    // short of it.
    void landOnTarget();

    double value() const { return value_; }
    double target() const { return target_; }
    // Units per second at this moment.
    double velocity() const;

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    double seconds() const { return currentTime() / 1000.0; }

    MotionCurve curve_;
    double start_ = 0;
    double target_ = 0;
    double initialVelocity_ = 0;  // in fractions of the way from start_ to target_ per second
    mutable double value_ = 0;
};

// The curve of a named spring motion, or its reduce-motion ease; the nudge is NudgeBeats' own.
MotionCurve motionCurve(Motion motion, bool reduceMotion);

}  // namespace corvane
