#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// A RIFF WAVE file as the tests read it: its format chunk and the bytes of its data chunk, taken as
// they stand; what the samples mean is the caller's to judge.
struct WavFile {
    uint32_t format = 0;  // 1 integer PCM, 3 float; an extensible file gives its sub-format here
    int channels = 0;     // 0 while no format chunk came before the data
    int rate = 0;
    int bits = 0;
    bool hasData = false;
    bool cut = false;  // the data chunk claims more bytes than the file holds; `data` has what is there
    std::string data;

    // The data as 16-bit integer samples, and the same scaled to [-1, 1).
    std::vector<int16_t> integers() const;
    std::vector<float> integersAsFloats() const;
    // The data as 32-bit float samples.
    std::vector<float> floats() const;
};

// The file's chunks up to and with its data chunk; nothing when the file is not RIFF WAVE.
std::optional<WavFile> readWavFile(const std::filesystem::path& path);

// The samples of a 16-bit WAV file, as floats; empty when the file holds none.
std::vector<float> readWavAsFloats(const std::filesystem::path& path);

// The samples of a headerless file of 32-bit floats in this machine's order (sox's `-t raw -e
// floating-point -b 32`); empty when it can't be read.
std::vector<float> readRawFloats(const std::filesystem::path& path);

}  // namespace corvane::test
