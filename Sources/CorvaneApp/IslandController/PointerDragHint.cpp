/*
 * Passes the hint's calls on to its window, cutting the screen's frame to whole numbers and adding
 * the notch height.
 */
#include "CorvaneApp/IslandController/PointerDragHint.hpp"

#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "IslandGeometry/NotchMetrics.hpp"

namespace corvane {

void PointerDragHint::show(const ScreenFacts& screen) {
    const IslandRect& f = screen.frame;
    window_.show(QRect(int(f.x), int(f.y), int(f.width), int(f.height)), screen.islandMetrics().notchHeight);
}

// Also false while the window has no panel.
bool PointerDragHint::isVisible() const { return window_.panel() && window_.panel()->isVisible(); }

void PointerDragHint::hide() { window_.hide(); }

}  // namespace corvane
