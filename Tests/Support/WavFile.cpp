/*
 * Reads sound files whole into memory and hands out their samples. The WAV reader checks the RIFF
 * and WAVE marks, then walks the chunks, keeping the format fields until it meets the data chunk.
 * The sample methods reinterpret those bytes without looking at the format or bit depth, so the
 * caller must pick the one that fits.
 */
#include "Support/WavFile.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace corvane::test {
namespace {

// Starts from the last byte, the most significant: 44 AC 00 00 in hex gives 0xAC44, which is
// 44100.
uint32_t little(const char* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

}  // namespace

std::vector<int16_t> WavFile::integers() const {
    // Rounds down, so 5 bytes give 2 samples and the odd byte is dropped.
    std::vector<int16_t> samples(data.size() / 2);
    std::memcpy(samples.data(), data.data(), samples.size() * 2);
    return samples;
}

std::vector<float> WavFile::integersAsFloats() const {
    std::vector<float> samples;
    // -32768 becomes exactly -1, and 32767 stays just below 1.
    for (const int16_t sample : integers()) samples.push_back(static_cast<float>(sample) / 32768.0F);
    return samples;
}

std::vector<float> WavFile::floats() const {
    std::vector<float> samples(data.size() / 4);
    std::memcpy(samples.data(), data.data(), samples.size() * 4);
    return samples;
}

std::optional<WavFile> readWavFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
    WavFile wav;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = little(bytes.data() + at + 4, 4);
        const char* body = bytes.data() + at + 8;
        // The loop condition guarantees 8 bytes after `at`, so this subtraction cannot wrap.
        const size_t held = std::min<size_t>(size, bytes.size() - at - 8);
        if (bytes.compare(at, 4, "fmt ") == 0 && held >= 16) {
            wav.format = little(body, 2);
            wav.channels = int(little(body + 2, 2));
            wav.rate = int(little(body + 4, 4));
            wav.bits = int(little(body + 14, 2));
            // The extensible layout keeps its sub-format 24 bytes into the chunk, so a shorter
            // chunk leaves 0xFFFE standing.
            if (wav.format == 0xFFFE && held >= 26) wav.format = little(body + 24, 2);
        } else if (bytes.compare(at, 4, "data") == 0) {
            wav.hasData = true;
            wav.cut = held < size;
            wav.data.assign(body, held);
            break;
        }
        // Chunks are padded to even length, and the size leaves the padding out: a size of 5 moves
        // on by 14.
        at += 8 + size + (size & 1);
    }
    return wav;
}

std::vector<float> readWavAsFloats(const std::filesystem::path& path) {
    const auto wav = readWavFile(path);
    // A file that isn't RIFF WAVE and one without data both come out empty.
    return wav ? wav->integersAsFloats() : std::vector<float>{};
}

std::vector<float> readRawFloats(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

}  // namespace corvane::test
