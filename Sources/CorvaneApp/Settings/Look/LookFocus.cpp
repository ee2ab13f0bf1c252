/*
 * Adds keyboard focus, activation keys and a focus ring to a control from outside, through an
 * event filter on that control. Key presses either open its menu, click it or pass through
 * untouched. Paint events are sent back through the control first when the ring is due, and the
 * ring is then drawn on top.
 */
#include "CorvaneApp/Settings/Look/LookFocus.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace corvane {

// The control is the parent, so the filter is destroyed with it and attach() callers need not keep
// the pointer.
LookFocus::LookFocus(QWidget* control, double radius) : QObject(control), radius_(radius) {
    control->installEventFilter(this);
}

LookFocus* LookFocus::attach(QWidget* control, double radius) {
    // Tab reaches it; a click does not move the focus, as the look's controls never showed it.
    control->setFocusPolicy(Qt::TabFocus);
    return new LookFocus(control, radius);
}

// Qt marks the window when the keyboard moves the focus, so focus gained in another way need not
// show a ring.
bool LookFocus::showsRing(const QWidget* control) {
    return control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool LookFocus::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            control->update();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Keypad Enter carries the keypad modifier and must still count; a press with any
            // other modifier is left to the control.
            if (key->modifiers() & ~(Qt::KeypadModifier)) break;
            auto* menuButton = qobject_cast<QToolButton*>(control);
            const bool opens = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                               key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down;
            // Tested before the plain button case, because a QToolButton is also a QAbstractButton
            // and Return would otherwise click it.
            if (menuButton && menuButton->menu() && opens) {
                menuButton->showMenu();
                return true;
            }
            auto* button = qobject_cast<QAbstractButton*>(control);
            if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                // A disabled button still consumes the key, only without a click.
                if (button->isEnabled()) button->animateClick();
                return true;
            }
            break;
        }
        case QEvent::Paint: {
            if (painting_ || !showsRing(control)) break;
            // The control paints first, through this very event; the ring goes over it.
            painting_ = true;
            // The event comes back into this filter, where painting_ lets it through to the
            // control; without the flag this would recurse without end. The ring's painter is
            // opened only afterwards, since a widget takes one active painter at a time.
            QApplication::sendEvent(control, event);
            painting_ = false;
            QPainter painter(control);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF box = QRectF(control->rect()).adjusted(1, 1, -1, -1);
            // A negative radius asks for fully rounded ends: a box of 38 × 18 gets 9.
            const double radius = radius_ >= 0 ? radius_ : std::min(box.width(), box.height()) / 2;
            QColor ring = control->palette().color(QPalette::Active, QPalette::Highlight);
            if (ring.lightnessF() < 0.45) ring = ring.lighter(150);
            painter.setPen(QPen(ring, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, radius, radius);
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane

#include "moc_LookFocus.cpp"
