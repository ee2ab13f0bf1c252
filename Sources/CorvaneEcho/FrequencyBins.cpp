/*
 * Holds a packed spectrum in two equal arrays that start at zero; clearing and measuring power
 * work without allocating.
 */
#include "CorvaneEcho/FrequencyBins.hpp"

#include <algorithm>

namespace corvane::echo {

FrequencyBins::FrequencyBins(int bins) : real(std::size_t(bins), 0.0f), imag(std::size_t(bins), 0.0f), bins(bins) {}

void FrequencyBins::zero() {
    std::fill(real.begin(), real.end(), 0.0f);
    std::fill(imag.begin(), imag.end(), 0.0f);
}

void FrequencyBins::power(float* p) const {
    // Slot 0 blends both end values: X[0] = 3 and X[bins] = 4, stored as 6 and 8, give 100.
    for (int k = 0; k < bins; ++k)
        p[k] = real[std::size_t(k)] * real[std::size_t(k)] + imag[std::size_t(k)] * imag[std::size_t(k)];
}

}  // namespace corvane::echo
