/*
 * Checks the real FFT against a directly summed transform, then the round trip, the sizes refused,
 * use from several threads and the bins' power. The tests fix the packing: n samples become n/2
 * bins at twice the plain sum, the zero-frequency term in real[0] and, if the last argument of
 * forward is true, the Nyquist term in imag[0]. inverse reads that same packing and undoes the
 * scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CorvaneEcho/EchoFFT.hpp"
#include "Foundation/FftwPlannerLock.hpp"

namespace corvane::echo {
namespace {

std::vector<float> fixedSignal(int n) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = float(std::sin(0.37 * i) + 0.5 * std::cos(1.9 * i * i / n) + (i % 3) * 0.1 - 0.1);
    return x;
}

// Sums the definition term by term in double, so it shares nothing with the transform under test;
// k = n/2 gives the Nyquist term.
std::complex<double> dft(const std::vector<float>& x, int k) {
    const int n = int(x.size());
    std::complex<double> sum = 0;
    for (int i = 0; i < n; ++i) sum += double(x[std::size_t(i)]) * std::polar(1.0, -2.0 * std::numbers::pi * k * i / n);
    return sum;
}

TEST(EchoFFT, PackingIsTwiceTheDirectTransform) {
    for (int size : {4, 16, 512}) {
        SCOPED_TRACE(size);
        EchoFFT fft(size);
        auto x = fixedSignal(size);
        FrequencyBins s(size / 2), top(size / 2);
        fft.forward(x.data(), s, false);
        fft.forward(x.data(), top, true);
        // The allowance grows with the number of samples summed: 0.0004 for 4 samples, 0.0512 for
        // 512.
        const double tolerance = 1e-4 * size;
        EXPECT_NEAR(s.real[0], 2 * dft(x, 0).real(), tolerance);
        // Without the top the slot holds an exact zero, not a rounded one.
        EXPECT_EQ(s.imag[0], 0.0f);
        EXPECT_NEAR(top.imag[0], 2 * dft(x, size / 2).real(), tolerance);
        for (int k = 1; k < size / 2; ++k) {
            const auto X = dft(x, k);
            EXPECT_NEAR(s.real[std::size_t(k)], 2 * X.real(), tolerance) << k;
            EXPECT_NEAR(s.imag[std::size_t(k)], 2 * X.imag(), tolerance) << k;
        }
    }
}

TEST(EchoFFT, InverseOfForwardReturnsTheSamples) {
    EchoFFT fft(512);
    auto x = fixedSignal(512);
    FrequencyBins s(256);
    fft.forward(x.data(), s, true);
    const FrequencyBins before = s;
    std::vector<float> back(512);
    fft.inverse(s, back.data());
    for (int i = 0; i < 512; ++i) EXPECT_NEAR(back[std::size_t(i)], x[std::size_t(i)], 1e-5) << i;
    // inverse must leave the caller's bins untouched, so they are compared bit for bit with the
    // copy.
    EXPECT_EQ(s.real, before.real);
    EXPECT_EQ(s.imag, before.imag);
}

TEST(EchoFFT, WithoutTheTopTheNyquistComponentIsLost) {
    EchoFFT fft(512);
    std::vector<float> alternating(512);
    for (int i = 0; i < 512; ++i) alternating[std::size_t(i)] = i % 2 ? -1.0f : 1.0f;
    FrequencyBins s(256);
    fft.forward(alternating.data(), s, false);
    std::vector<float> back(512);
    fft.inverse(s, back.data());
    for (float v : back) EXPECT_NEAR(v, 0.0f, 1e-5);
    fft.forward(alternating.data(), s, true);
    // 512 samples of ±1 in step with the Nyquist wave sum to 512, doubled to 1024.
    EXPECT_NEAR(s.imag[0], 1024.0f, 1e-3);
    fft.inverse(s, back.data());
    for (int i = 0; i < 512; ++i) EXPECT_NEAR(back[std::size_t(i)], alternating[std::size_t(i)], 1e-5);
}

TEST(EchoFFT, SizesThatAreNotPowersOfTwoAreRefused) {
    // 2 is refused as well, though it is a power of two.
    for (int size : {0, 2, 3, 6, 500}) EXPECT_THROW(EchoFFT{size}, std::invalid_argument) << size;
}

TEST(EchoFFT, TransformsPlannedOnSeveralThreadsAtOnceAllWork) {
    // Each call must return the same lock, since FFTW's planner may not run on two threads at
    // once.
    EXPECT_EQ(&fftwPlannerLock(), &fftwPlannerLock());
    std::vector<int> good(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < good.size(); ++t)
        threads.emplace_back([&good, t] {
            for (int round = 0; round < 20; ++round) {
                // Sizes run from 64 to 2048, shifted by the thread's index, so neighbouring
                // threads plan different sizes in the same round.
                const int size = 64 << (int(t + std::size_t(round)) % 6);
                EchoFFT fft(size);
                auto x = fixedSignal(size);
                FrequencyBins s(size / 2);
                fft.forward(x.data(), s, true);
                std::vector<float> back(static_cast<std::size_t>(size));
                fft.inverse(s, back.data());
                bool same = true;
                for (int i = 0; i < size; ++i)
                    same = same && std::fabs(back[std::size_t(i)] - x[std::size_t(i)]) < 1e-4f;
                // Each thread writes only its own int, so no lock is needed; the packed bits of a
                // vector<bool> would race.
                good[t] += same;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(good, std::vector<int>(8, 20));
}

TEST(EchoFFT, PowerAndZero) {
    FrequencyBins s(4);
    s.real = {1, 2, 0, 3};
    s.imag = {0, 2, 1, 4};
    std::vector<float> p(4);
    s.power(p.data());
    // Real squared plus imaginary squared per bin: 2² + 2² = 8, 3² + 4² = 25.
    EXPECT_EQ(p, (std::vector<float>{1, 8, 1, 25}));
    s.zero();
    EXPECT_EQ(s.real, std::vector<float>(4, 0.0f));
    EXPECT_EQ(s.imag, std::vector<float>(4, 0.0f));
}

}  // namespace
}  // namespace corvane::echo
