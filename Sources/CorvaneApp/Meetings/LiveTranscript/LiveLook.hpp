#pragma once

#include <QColor>

namespace corvane {

// The colours the live transcript window's views share, fixed and opaque; a few views of the
// Calls page and of the island's notes card use some of them too.
namespace LiveLook {
QColor faint();
QColor over();
QColor cardText();
QColor card();
QColor quietButton();
QColor pill();
QColor openText();
QColor liveText();
QColor hearing();
QColor windowText();
QColor windowTextOnLight();
}  // namespace LiveLook

}  // namespace corvane
