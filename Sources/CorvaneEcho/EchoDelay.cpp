/*
 * Estimates how far the microphone trails the reference from the peak of their cross-correlation,
 * computed through the frequency domain. Both stretches are zero-padded to one transform size, and
 * their cross-spectrum is evened out in magnitude so that phase decides the peak. Stretches of the
 * wrong length and silence give no estimate.
 */
#include "CorvaneEcho/EchoDelay.hpp"

#include <cmath>
#include <memory>

namespace corvane::echo::EchoDelay {

// Room for both lengths together keeps the circular correlation from wrapping round: 1000 and 3000
// samples give 4096.
int transformSize(std::size_t micLength, std::size_t referenceLength) {
    std::size_t n = 1;
    while (n < micLength + referenceLength) n *= 2;
    return int(std::max<std::size_t>(n, 4));
}

std::optional<Estimate> estimate(const std::vector<float>& mic, const std::vector<float>& reference, int maxLag,
                                 int maxLead, const EchoFFT* fft) {
    if (mic.empty() || maxLag < 0 || maxLead < 0) return std::nullopt;
    if (reference.size() != std::size_t(maxLag) + mic.size() + std::size_t(maxLead)) return std::nullopt;
    const int N = transformSize(mic.size(), reference.size());
    std::unique_ptr<EchoFFT> own;
    if (!fft || fft->size != N) {
        own = std::make_unique<EchoFFT>(N);
        fft = own.get();
    }
    std::vector<float> padded(std::size_t(N), 0.0f);
    FrequencyBins A(N / 2), B(N / 2);
    std::copy(mic.begin(), mic.end(), padded.begin());
    // Without the top value imag[0] is zero, so the complex product below holds for bin 0 too.
    fft->forward(padded.data(), A, false);
    std::fill(padded.begin(), padded.end(), 0.0f);
    std::copy(reference.begin(), reference.end(), padded.begin());
    fft->forward(padded.data(), B, false);

    // C = conj(A)·B into A; P = |C|² into B's real part.
    float pmax = 0;
    for (int k = 0; k < N / 2; ++k) {
        const std::size_t i = std::size_t(k);
        const float ar = A.real[i], ai = A.imag[i], br = B.real[i], bi = B.imag[i];
        A.real[i] = ar * br + ai * bi;
        A.imag[i] = ar * bi - ai * br;
        const float p = A.real[i] * A.real[i] + A.imag[i] * A.imag[i];
        B.real[i] = p;
        pmax = std::max(pmax, p);
    }
    if (!(pmax > 0)) return std::nullopt;
    // A hundred-thousandth of the strongest magnitude: empty bins do not divide by zero, and far
    // weaker ones fade out.
    const float floor = std::sqrt(pmax * 1e-10f);
    for (int k = 0; k < N / 2; ++k) {
        const std::size_t i = std::size_t(k);
        const float weight = 1.0f / (std::sqrt(B.real[i]) + floor);
        A.real[i] *= weight;
        A.imag[i] *= weight;
    }
    fft->inverse(A, padded.data());
    const int lags = maxLag + maxLead + 1;
    double sumSquares = 0;
    int peak = 0;
    float best = -1;
    for (int tau = 0; tau < lags; ++tau) {
        const float v = padded[std::size_t(tau)];
        sumSquares += double(v) * double(v);
        // The magnitude also finds a microphone of inverted polarity; on a tie the smaller tau
        // stays.
        if (std::fabs(v) > best) {
            best = std::fabs(v);
            peak = tau;
        }
    }
    const double meanSquare = sumSquares / double(lags);
    if (!(meanSquare > 0)) return std::nullopt;
    // Index maxLag means no delay: with maxLag 4800, a peak at 4000 gives lag 800, one at 5000
    // gives -200.
    return Estimate{maxLag - peak, float(double(best) / std::sqrt(meanSquare))};
}

}  // namespace corvane::echo::EchoDelay
