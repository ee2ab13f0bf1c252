#pragma once

#include <filesystem>
#include <string>

namespace corvane::test {

// The tests' speaker encoder, made once into "models/voice-encoder" of the build folder as the
// voice model folder holds it. A test that needs it fails with `why` when it cannot be had.
struct VoiceEncoderFolder {
    std::filesystem::path folder;
    std::string why;  // empty when the folder holds the encoder
    explicit operator bool() const { return why.empty(); }
};

VoiceEncoderFolder voiceEncoderFolder();

}  // namespace corvane::test
