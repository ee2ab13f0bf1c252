#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <optional>

#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

// The change from one setup step to the next: a still of the step that is leaving, ground
// included, laid over the new one and faded out along the step curve, so the new step fades in as
// the old one fades out. Only the still is drawn each frame, never the steps' widgets, so the change
// costs one bitmap blend per frame. The fade takes no clicks and deletes itself when done.
class StepFade final : public QWidget {
    Q_OBJECT
public:
    // The curve of a step change: a critically damped 0.3 s spring, or a 0.2 s ease-in-out for
    // reduced motion.
    static MotionCurve curve(bool reduceMotion);

    // A still of `content` as it stands now, with its children and the ground under it.
    static QPixmap still(QWidget* content);

    // Lays `old` over `area` of `host` (which already shows the new step) and starts fading it out;
    // a `ground` is filled under the still where it is not opaque.
    static StepFade* start(QWidget* host, const QRect& area, const QPixmap& old, std::optional<QColor> ground,
                           bool reduceMotion);

    // 0 when the old step is fully shown, 1 when it is gone.
    double progress() const { return progress_.value(); }
    // Draws the fade at a chosen progress and holds it there (pictures and tests).
    void holdAt(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StepFade(QWidget* host, const QRect& area, const QPixmap& old, std::optional<QColor> ground);

    QPixmap old_;
    std::optional<QColor> ground_;
    MotionAnimation progress_;
};

}  // namespace corvane
