#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::test {

// Lines spoken by one of piper's voices from the hub (rhasspy/piper-voices, by its name, such as
// "en_US-john-medium"), as WAV files made once into "piper-speech/<voice>" of the build folder
// and kept there between runs. A test that needs them fails with `why` when the voice or piper
// cannot be had: it never skips.
struct PiperSpeech {
    std::vector<std::filesystem::path> files;  // one per line, in order
    std::string why;                           // empty when every line is there
    explicit operator bool() const { return why.empty(); }
};

PiperSpeech speakWithPiper(const std::string& voice, const std::vector<std::string>& lines);

}  // namespace corvane::test
