#pragma once

#include <QAccessible>

class QWidget;

namespace corvane {

// A widget that paints a text of its own reaches a screen reader as a label (AT-SPI "label")
// instead of an unnamed container ("filler"); its accessible name is what is read.
namespace AccessibleText {

// Call in the widget's constructor before anything asks for its accessible object, a change of
// its accessible name included.
void mark(QWidget* widget);
// The same for a painted piece another role fits better, a list's row (ListItem) for one.
void markAs(QWidget* widget, QAccessible::Role role);

}  // namespace AccessibleText

}  // namespace corvane
