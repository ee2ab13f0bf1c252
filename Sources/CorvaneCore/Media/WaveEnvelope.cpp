/*
 * Scales each band by its own decaying peak and smooths the result into a bar height, carrying
 * peaks and levels from call to call.
 */
#include "Media/WaveEnvelope.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

std::vector<double> WaveEnvelope::ingest(const std::vector<double>& bands) {
    for (std::size_t i = 0; i < std::size_t(bandCount); ++i) {
        double value = i < bands.size() ? bands[i] : 0;
        if (!std::isfinite(value) || value < 0) value = 0;
        double& peak = peaks[i];
        // The floor keeps the divisor above 0 through long silence.
        peak = std::max(peak * peakDecay, peakFloor);
        if (value >= peak) peak = value;
        double target = value / peak;
        if (!(target < 1)) target = 1;
        if (target < minimumLevel) target = minimumLevel;
        double& level = levels[i];
        // The weight is the share of the old level that stays: rising from 0.12 towards 1 gives
        // 0.692, falling from 1 towards 0.12 gives 0.8416.
        const double weight = target > level ? attack : release;
        level = std::clamp(level * weight + target * (1 - weight), minimumLevel, 1.0);
    }
    return {levels.begin(), levels.end()};
}

}  // namespace corvane
