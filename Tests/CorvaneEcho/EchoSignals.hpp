#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneEcho/EchoRemover.hpp"

namespace corvane::test {

// Deterministic white noise of the given RMS.
std::vector<float> noise(std::size_t count, std::uint32_t seed, float rms);

// Speech of one flite voice ("slt", "rms") at 16 kHz mono, repeated or cut to `count` samples.
// Made with flite and sox when first asked for.
std::vector<float> speech(const std::string& voice, std::size_t count);

// A room: the direct path at `delay` samples, then reflections decaying over 60 ms; in all about
// 16 dB below the far voice.
std::vector<float> echoPath(int delay, std::uint32_t seed);

// y[n] = Σ h[k]·x[n − k].
std::vector<float> convolve(const std::vector<float>& x, const std::vector<float>& h);

double energy(const std::vector<float>& x, std::size_t from, std::size_t to);
double correlation(const std::vector<float>& a, const std::vector<float>& b, std::size_t from, std::size_t to);

// Streams as a call does: microphone chunks of `micChunk` samples stamped with a steady clock and
// up to 1 ms of jitter, reference chunks of 0.1 s stamped with their last sample's time, given
// 0.2 s behind. `referenceUntil` stops the reference (in samples). `afterChunk` sees the remover
// after each microphone chunk with the microphone samples given so far.
struct CallStream {
    std::size_t micChunk = 160;
    std::size_t referenceUntil = SIZE_MAX;
    std::function<void(const echo::EchoRemover&, std::size_t)> afterChunk;
};
std::vector<float> streamCall(echo::EchoRemover& remover, const std::vector<float>& mic,
                              const std::vector<float>& reference, const CallStream& how = {});

}  // namespace corvane::test
