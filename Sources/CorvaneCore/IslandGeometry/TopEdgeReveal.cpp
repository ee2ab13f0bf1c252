/*
 * Decides from the pointer's depth below the screen's top edge whether the island shows, with a
 * deeper limit for staying than for appearing.
 */
#include "IslandGeometry/TopEdgeReveal.hpp"

namespace corvane::TopEdgeReveal {

bool isRevealed(bool was, double pointerX, double pointerY, const IslandRect& screen) {
    if (!screen.containsInclusive(pointerX, pointerY)) return false;
    // The gap between the limits prevents flicker: at depth 20 a revealed island stays, but a
    // hidden one does not appear.
    return pointerY - screen.top() <= (was ? keep : reach);
}

bool hoverKeeps(bool hovering, double pointerX, double pointerY, const IslandRect& screen) {
    return hovering && screen.containsInclusive(pointerX, pointerY) && pointerY - screen.top() <= keep;
}

}  // namespace corvane::TopEdgeReveal
