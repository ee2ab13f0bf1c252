/*
 * Runs seeded white noise through several recursive filters side by side and sums them into each
 * pink sample, so one seed repeats the same samples on the same standard library.
 */
#include "Support/PinkNoise.hpp"

#include <random>

namespace corvane::test {

std::vector<double> pinkNoise(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> white(0.0, 1.0);
    std::vector<double> pink(count);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (double& value : pink) {
        const double w = white(random);
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        value = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        // Set after the sum, so each sample adds a share of the white value before it, and the
        // first adds zero.
        b6 = w * 0.115926;
    }
    return pink;
}

}  // namespace corvane::test
