#pragma once

#include <optional>
#include <string>

#include "IslandGeometry/IslandRect.hpp"

namespace corvane {

// The substitute housing of a screen without a camera housing: every Linux screen. As high as the
// top panel, and at least as high as without one.
namespace VirtualCutout {
inline constexpr double width = 185;
inline constexpr double fallbackHeight = 24;
IslandSize size(double topPanelHeight);
bool canRest(double topPanelHeight);
}  // namespace VirtualCutout

// The size of a screen's camera housing, measured from the top areas left and right of it.
struct NotchMetrics {
    IslandRect screenFrame;
    double notchHeight = 0;
    double notchWidth = 0;
    double safeAreaTop = 0;
    bool isStandIn = false;

    NotchMetrics() = default;
    NotchMetrics(IslandRect screenFrame, std::optional<IslandRect> auxiliaryTopLeft,
                 std::optional<IslandRect> auxiliaryTopRight, double safeAreaTop);

    bool hasNotch() const;
    // The measure the island draws with: the physical housing, or the stand-in as high as the top
    // panel (24 without one).
    static NotchMetrics island(const NotchMetrics& physical, double topPanelHeight);

    double hostPanelHeight() const { return screenFrame.height; }
    double contentBudget(double hostBottomInset, double margin) const;
    double fullBleedContentBudget(double hostBottomInset, double margin) const;
    double foreignTopInset() const { return notchHeight; }
    double totalClearance() const { return notchHeight; }
    std::string debugSummary() const;

    bool operator==(const NotchMetrics&) const = default;
};

}  // namespace corvane
