/*
 * Drives a widget's attention lean: setActive() plays a keyframe curve on lean_, each value change
 * asks the view to repaint, and painting reads the lean back as a scale or, with reduce motion, an
 * opacity.
 */
#include "IslandKit/Motion/NudgeBeats.hpp"

#include <QWidget>

namespace corvane {

MotionCurve nudgeBeatsCurve(bool reduceMotion) {
    const double step = reduceMotion ? 0.30 : 0.32;
    const double rest = 0.28;
    // The last stop holds 0 through the rest, so a repeated run starts where the one before ended.
    Keyframes beat{{
        {0, 0, TimingCurve::linear()},
        {step, 1, TimingCurve::easeInOut()},
        {2 * step, 0, TimingCurve::easeInOut()},
        {2 * step + rest, 0, TimingCurve::linear()},
    }};
    return MotionCurve{beat, 0, Repeat{reduceMotion ? 1 : 3, false}};
}

// An existing nudge keeps the reduceMotion it was made with; the one passed here is then dropped.
NudgeBeats* NudgeBeats::of(QWidget* view, std::function<bool()> reduceMotion) {
    if (auto* existing = view->findChild<NudgeBeats*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new NudgeBeats(view, std::move(reduceMotion));
}

NudgeBeats::NudgeBeats(QWidget* view, std::function<bool()> reduceMotion)
    : QObject(view), view_(view), reduceMotion_(std::move(reduceMotion)), lean_(0, this) {
    connect(&lean_, &QVariantAnimation::valueChanged, this, [this] {
        if (view_) view_->update();
    });
}

void NudgeBeats::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active)
        lean_.animateTo(0, nudgeBeatsCurve(reduceMotion_()));
    else
        lean_.jumpTo(0);
}

double NudgeBeats::scale() const { return reduceMotion_() ? 1.0 : 1.0 + 0.06 * lean(); }

double NudgeBeats::opacity() const { return reduceMotion_() ? 1.0 - 0.4 * lean() : 1.0; }

}  // namespace corvane

#include "moc_NudgeBeats.cpp"
