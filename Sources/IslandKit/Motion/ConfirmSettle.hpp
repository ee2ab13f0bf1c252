#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "IslandKit/Motion/MotionAnimation.hpp"

class QWidget;

namespace corvane {

// The confirm bounce: when the thing a view shows is confirmed, the view jumps to 92 % of its size
// and springs back past full size into place; with reduce motion it dims to 55 % and fades back.
// The view reads scale() and opacity() while it paints; every frame repaints it.
class ConfirmSettle final : public QObject {
    Q_OBJECT

public:
    ConfirmSettle(QWidget* view, std::function<bool()> reduceMotion);

    // Only a change to true plays; the first value given is where the view starts.
    void setSettled(bool settled);

    double scale() const;
    double opacity() const;
    // How far the view is pressed in: 0 at rest, 1 fully.
    double kick() const { return kick_.value(); }
    MotionAnimation& animation() { return kick_; }

private:
    QPointer<QWidget> view_;
    std::function<bool()> reduceMotion_;
    std::optional<bool> settled_;
    MotionAnimation kick_;
};

}  // namespace corvane
