#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::test {

// `count` samples of pink noise (power falling 3 dB an octave, by Paul Kellet's filter over white
// noise drawn with `seed`), at no set level: the caller scales it under its speech.
std::vector<double> pinkNoise(std::size_t count, std::uint32_t seed);

}  // namespace corvane::test
