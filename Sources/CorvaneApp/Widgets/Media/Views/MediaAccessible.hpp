#pragma once

#include <QAccessible>
#include <QString>
#include <functional>
#include <map>

class QWidget;

namespace corvane {

// What a screen reader hears of one element of the media cards: its role, a name, a value, a hint
// and its actions (the press, or the increase and decrease of an adjustable element). The element's
// children are hidden. The texts are read each time they are asked for, so they follow the view.
struct MediaAccessibleElement {
    QAccessible::Role role = QAccessible::Button;
    std::function<QString()> name;
    std::function<QString()> value;
    std::function<QString()> hint;
    // Keyed by Qt's action names: QAccessibleActionInterface::pressAction(), increaseAction(), …
    std::map<QString, std::function<void()>> actions;
};

void describeForAccessibility(QWidget* widget, MediaAccessibleElement element);
// Takes a widget out of what screen readers are told about (decoration).
void hideFromAccessibility(QWidget* widget);

}  // namespace corvane
