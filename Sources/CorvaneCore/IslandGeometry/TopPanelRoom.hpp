#pragma once

#include <optional>
#include <vector>

namespace corvane::TopPanelRoom {

inline constexpr double kitTrailingInset = 8;
inline constexpr double slotPadding = 4;
inline constexpr double trailingChrome = kitTrailingInset + 2 * slotPadding;

// The free room right of the housing up to the first status item at or right of its centre; none
// when no status item stands there.
std::optional<double> trailing(double cutoutMinX, double cutoutMaxX, const std::vector<double>& statusItemMinXs);
double contentBudget(double room);

}  // namespace corvane::TopPanelRoom
