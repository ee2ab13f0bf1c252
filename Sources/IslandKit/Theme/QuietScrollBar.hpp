#pragma once

class QAbstractScrollArea;

namespace corvane {

// Gives a scroll view on one of our dark grounds a quiet upright bar: a thin light handle on no
// track, without arrows. The desktop's own bar follows the system palette, which may be light.
void quietScrollBar(QAbstractScrollArea& area);

}  // namespace corvane
