#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "IslandKit/Motion/MotionAnimation.hpp"

class QWidget;

namespace corvane {

// The nudge: a view that wants attention leans out three times (0.32 s out, 0.32 s back, 0.28 s
// rest), or, with reduce motion, once in a gentler way. At most one per view: of() hands back the
// view's nudge. The view reads scale() and opacity() while it paints.
class NudgeBeats final : public QObject {
    Q_OBJECT

public:
    static NudgeBeats* of(QWidget* view, std::function<bool()> reduceMotion);

    // A change to true starts the beats; a change to false stops them with the view at rest at
    // once. The beats are not repeated while it stays true.
    void setActive(bool active);
    bool isActive() const { return active_; }

    double scale() const;
    double opacity() const;
    double lean() const { return lean_.value(); }
    MotionAnimation& animation() { return lean_; }

private:
    NudgeBeats(QWidget* view, std::function<bool()> reduceMotion);

    QPointer<QWidget> view_;
    std::function<bool()> reduceMotion_;
    bool active_ = false;
    MotionAnimation lean_;
};

// The beats as one curve: three beats of 0.92 s, or one of 0.88 s with reduce motion.
MotionCurve nudgeBeatsCurve(bool reduceMotion);

}  // namespace corvane
