/*
 * Measures the free width between the housing's right edge and the nearest status item, and takes
 * the fixed chrome off it.
 */
#include "IslandGeometry/TopPanelRoom.hpp"

#include <algorithm>

namespace corvane::TopPanelRoom {

std::optional<double> trailing(double cutoutMinX, double cutoutMaxX, const std::vector<double>& statusItemMinXs) {
    const double centre = (cutoutMinX + cutoutMaxX) * 0.5;
    std::optional<double> nearest;
    for (double x : statusItemMinXs) {
        // With a cutout from 900 to 1100 the centre is 1000: an item at 950 is ignored, one at
        // 1050 counts and gives a room of 0.
        if (x >= centre && (!nearest || x < *nearest)) nearest = x;
    }
    if (!nearest) return std::nullopt;
    return std::max(0.0, *nearest - cutoutMaxX);
}

double contentBudget(double room) { return std::max(0.0, room - trailingChrome); }

}  // namespace corvane::TopPanelRoom
