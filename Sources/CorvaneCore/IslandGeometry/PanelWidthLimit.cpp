#include "IslandGeometry/PanelWidthLimit.hpp"

#include <algorithm>

namespace corvane {

double PanelWidthLimit::hostWindowWidth() const { return std::max(0.0, screenWidth * hostWindowFraction); }

double PanelWidthLimit::drawableWidth() const { return std::max(0.0, hostWindowWidth() - edgeMargin - islandChrome); }

// Never below the lower bound, even on a screen too small for it.
double PanelWidthLimit::maximum() const {
    return std::max(requested.lower, std::min(drawableWidth(), requested.upper));
}

double PanelWidthLimit::clamped(double width) const { return std::min(maximum(), std::max(requested.lower, width)); }

}  // namespace corvane
