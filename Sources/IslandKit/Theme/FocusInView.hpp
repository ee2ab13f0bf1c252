#pragma once

class QScrollArea;

namespace corvane {

// Keeps the control the keyboard went to in view inside a scroll area. The area itself scrolls
// only when Tab moves between its own controls; Tab arriving from outside it (from a sidebar, a
// tab bar, or round from the window's last control to its first) would leave the control hidden.
namespace FocusInView {

// From now on a control inside `area` that takes the focus by keyboard (Tab, Backtab, a mnemonic)
// is scrolled into view, with `margin` pixels to spare where the content allows. A click scrolls
// nothing.
void keep(QScrollArea* area, int margin = 16);

}  // namespace FocusInView

}  // namespace corvane
