#pragma once

class QAbstractScrollArea;

namespace corvane {

// Gives a scroll view of the Calls page the page's own quiet bar: a thin light handle on no track,
// without arrows, and no sideways bar at all, since every part of the page wraps to its width.
// The desktop's own bar is drawn from the system palette, which may be light on this dark page.
void quietCallsScrollBar(QAbstractScrollArea& area);

}  // namespace corvane
