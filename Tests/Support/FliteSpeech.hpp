#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

// Speech made by flite at 16 kHz mono, with a little noise over everything as a microphone has,
// and `gapSeconds` of that noise alone before, between and after the sentences.
std::vector<int16_t> fliteSpeech(const std::vector<std::string>& sentences, double gapSeconds);

}  // namespace corvane::test
