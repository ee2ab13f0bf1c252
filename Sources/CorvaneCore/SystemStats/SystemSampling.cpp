/*
 * Chooses the seconds between readings and reduces several loads to one figure; nothing is kept
 * between calls.
 */
#include "SystemStats/SystemSampling.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

std::optional<double> SystemSampling::interval(bool panelVisible, bool widgetEnabled) {
    if (!widgetEnabled) return std::nullopt;
    return panelVisible ? attentive : dormant;
}

bool SystemSampling::sweepsProcesses(bool panelVisible, bool widgetEnabled) { return panelVisible && widgetEnabled; }

std::optional<double> GPULoad::busiest(const std::vector<double>& loads) {
    std::optional<double> top;
    for (double load : loads) {
        // This check must come before the clamp, which would turn infinity into a believable 100
        // and let NaN through.
        if (!std::isfinite(load)) continue;
        const double clamped = std::clamp(load, 0.0, 100.0);
        top = top ? std::max(*top, clamped) : clamped;
    }
    return top;
}

}  // namespace corvane
