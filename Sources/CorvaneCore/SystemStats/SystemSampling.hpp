#pragma once

#include <optional>
#include <vector>

namespace corvane {

// How often the stats widget takes a reading, and when it sweeps the processes.
namespace SystemSampling {
inline constexpr double attentive = 3;  // while the island's panel is shown
inline constexpr double dormant = 6;    // while it is not
std::optional<double> interval(bool panelVisible, bool widgetEnabled);
bool sweepsProcesses(bool panelVisible, bool widgetEnabled);
}  // namespace SystemSampling

// The one figure shown for every graphics processor: the busiest, each clamped to 0…100; values
// that are not finite are skipped, and none remains gives none.
namespace GPULoad {
std::optional<double> busiest(const std::vector<double>& loads);
}

}  // namespace corvane
