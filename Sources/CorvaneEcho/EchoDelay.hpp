#pragma once

#include <optional>
#include <vector>

#include "CorvaneEcho/EchoFFT.hpp"

namespace corvane::echo::EchoDelay {

struct Estimate {
    // How many samples after it was captured the microphone hears the reference (negative: earlier).
    int lag = 0;
    // |peak| over the RMS of the correlation across the searched lags.
    float strength = 0;
    bool operator==(const Estimate&) const = default;
};

// The transform size the estimator uses for a microphone stretch and a reference stretch.
int transformSize(std::size_t micLength, std::size_t referenceLength);

// A cross-correlation with phase-transform weighting. The reference is exactly maxLag + M + maxLead
// long (M the microphone's length), its first sample maxLag samples before the first microphone
// sample's moment. `fft` must be of transformSize's size; callers on an audio thread pass one made
// beforehand. Without it a transform is planned here.
std::optional<Estimate> estimate(const std::vector<float>& mic, const std::vector<float>& reference, int maxLag,
                                 int maxLead, const EchoFFT* fft = nullptr);

}  // namespace corvane::echo::EchoDelay
