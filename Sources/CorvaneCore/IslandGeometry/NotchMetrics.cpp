#include "IslandGeometry/NotchMetrics.hpp"

#include <algorithm>
#include <cstdio>

namespace corvane {

// Never lower than without a top panel: a thin one (24 pixels at scale 2 are 12 points) would
// leave the resting island's mascot and call timer cut at the screen's top edge.
IslandSize VirtualCutout::size(double topPanelHeight) { return {width, std::max(topPanelHeight, fallbackHeight)}; }

bool VirtualCutout::canRest(double topPanelHeight) { return topPanelHeight > 0; }

NotchMetrics::NotchMetrics(IslandRect frame, std::optional<IslandRect> auxiliaryTopLeft,
                           std::optional<IslandRect> auxiliaryTopRight, double safeAreaTopInset)
    : screenFrame(frame), safeAreaTop(safeAreaTopInset) {
    // Both areas are needed; with either missing the sizes stay 0 and hasNotch() is false.
    if (auxiliaryTopLeft && auxiliaryTopRight) {
        notchHeight = std::max(auxiliaryTopLeft->height, auxiliaryTopRight->height);
        // What the two areas leave of the frame: 1512 wide with areas of 663 and 664 gives 185.
        notchWidth = std::max(0.0, frame.width - auxiliaryTopLeft->width - auxiliaryTopRight->width);
    }
}

bool NotchMetrics::hasNotch() const { return !isStandIn && notchHeight > 0 && notchWidth > 0; }

NotchMetrics NotchMetrics::island(const NotchMetrics& physical, double topPanelHeight) {
    if (physical.hasNotch()) return physical;
    NotchMetrics standIn;
    standIn.screenFrame = physical.screenFrame;
    standIn.safeAreaTop = physical.safeAreaTop;
    const IslandSize size = VirtualCutout::size(topPanelHeight);
    standIn.notchWidth = size.width;
    standIn.notchHeight = size.height;
    standIn.isStandIn = true;
    return standIn;
}

double NotchMetrics::contentBudget(double hostBottomInset, double margin) const {
    return std::max(0.0, hostPanelHeight() - notchHeight - hostBottomInset - margin);
}

// Unlike contentBudget(), keeps the housing's height in the budget, for content that also fills
// the strip beside it.
double NotchMetrics::fullBleedContentBudget(double hostBottomInset, double margin) const {
    return std::max(0.0, hostPanelHeight() - hostBottomInset - margin);
}

std::string NotchMetrics::debugSummary() const {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "screen=%.1f×%.1f notch=%.1f×%.1f safeAreaTop=%.1f foreignInset=%.1f total=%.1f "
                  "hostPanelHeight=%.1f",
                  screenFrame.width, screenFrame.height, notchWidth, notchHeight, safeAreaTop, notchHeight, notchHeight,
                  screenFrame.height);
    return buffer;
}

}  // namespace corvane
