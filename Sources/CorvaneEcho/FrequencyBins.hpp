#pragma once

#include <vector>

namespace corvane::echo {

// A real signal's packed transform of size 2·bins: slot k (1 ≤ k < bins) holds twice
// the transform's value X[k]; slot 0 holds twice X[0] in `real` and twice the (real) top value
// X[bins] in `imag`. Products treat slot 0 like any other slot.
class FrequencyBins {
public:
    explicit FrequencyBins(int bins);

    std::vector<float> real;
    std::vector<float> imag;
    int bins;

    void zero();
    // p[k] = real[k]² + imag[k]² for k < bins.
    void power(float* p) const;
};

}  // namespace corvane::echo
