#pragma once

class QWidget;

namespace corvane {

// A widget that paints a text of its own reaches a screen reader as a label (AT-SPI "label")
// instead of an unnamed container ("filler"); its accessible name is what is read.
namespace AccessibleText {

// Call in the widget's constructor before anything asks for its accessible object, a change of
// its accessible name included.
void mark(QWidget* widget);

}  // namespace AccessibleText

}  // namespace corvane
