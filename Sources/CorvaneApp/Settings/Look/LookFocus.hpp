#pragma once

#include <QObject>

class QWidget;

namespace corvane {

// Makes a control of the look reachable with Tab and shows where the keyboard is: a 2-point ring
// in the desktop's highlight colour, drawn over the control's own picture while it has the focus
// and the focus came from the keyboard (a click draws none). Return and Enter press a focused
// button as Space does, and Space, Return, Enter or Down open a menu button's menu.
class LookFocus final : public QObject {
    Q_OBJECT
public:
    // `radius` is the corner radius of the ring; a negative one follows the control's height
    // (a capsule). The object lives as the control's child.
    static LookFocus* attach(QWidget* control, double radius = -1);

    double radius() const { return radius_; }
    // Whether the ring shows now.
    static bool showsRing(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LookFocus(QWidget* control, double radius);

    double radius_;
    bool painting_ = false;
};

}  // namespace corvane
