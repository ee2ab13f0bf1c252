/*
 * Measures a call pill and picks the first candidate, from richest to poorest, that fits the
 * budget.
 */
#include "IslandGeometry/CallPillFit.hpp"

#include <vector>

namespace corvane::CallPillFit {

double width(const Parts& parts, const Widths& widths) {
    double sum = 0;
    int shown = 0;
    if (parts.mark && widths.mark) {
        sum += *widths.mark;
        ++shown;
    }
    if (parts.logo) {
        sum += widths.logo;
        ++shown;
    }
    if (parts.timer) {
        sum += *parts.timer == Timer::full ? widths.timer : widths.shortTimer.value_or(widths.timer);
        ++shown;
    }
    // Spacing goes only between parts: widths 20, 16 and 40 take 76 plus two gaps of 3, so 82.
    return shown == 0 ? 0 : sum + spacing * (shown - 1);
}

Parts parts(const Widths& widths, std::optional<double> budget) {
    const bool hasMark = widths.mark.has_value();
    const Parts richest{hasMark, true, Timer::full};
    if (!budget) return richest;
    std::vector<Parts> candidates{richest, {hasMark, false, Timer::full}};
    if (widths.shortTimer) candidates.push_back({hasMark, false, Timer::short_});
    // Without a mark, the logo comes back here as the last part to show alone.
    candidates.push_back({hasMark, !hasMark, std::nullopt});
    for (const Parts& candidate : candidates) {
        if (width(candidate, widths) <= *budget) return candidate;
    }
    return Parts::none();
}

}  // namespace corvane::CallPillFit
