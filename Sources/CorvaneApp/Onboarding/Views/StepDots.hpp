#pragma once

#include <QWidget>

#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

// The setup window's progress: one capsule per step, 6 apart; the current one 18 × 6 in the
// accent, the others 6 × 6 in a faint fill. A change of step slides the wide capsule along.
class StepDots final : public QWidget {
    Q_OBJECT
public:
    static constexpr int dot = 6;
    static constexpr int wide = 18;
    static constexpr int gap = 6;

    StepDots(int count, int current, QWidget* parent = nullptr);

    int count() const { return count_; }
    int current() const { return current_; }
    void setCurrent(int current, bool reduceMotion);
    // Where each capsule stands once the motion is over.
    QRectF capsule(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    int count_;
    int current_;
    MotionAnimation position_;
};

}  // namespace corvane
