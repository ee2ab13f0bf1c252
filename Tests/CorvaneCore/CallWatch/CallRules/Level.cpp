#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <vector>

#include "CallRulesCommand.hpp"
#include "CallWatch/CallChannelHealth.hpp"

namespace corvane::callrules::levelscript {
namespace {

// The samples of a PCM WAV file, 16-bit integer or 32-bit float, any channel count.
struct Wave {
    bool isFloat = false;
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> integers;
    std::vector<float> floats;

    size_t frames() const { return (isFloat ? floats.size() : integers.size()) / size_t(channels); }
};

uint32_t little(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

std::optional<Wave> readWave(const std::string& path, std::string& why) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) {
        why = "not a WAV file";
        return std::nullopt;
    }
    Wave wave;
    int bits = 0;
    uint32_t format = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = little(&bytes[at + 4], 4);
        const unsigned char* body = bytes.data() + at + 8;
        if (at + 8 + size > bytes.size()) break;
        if (!std::memcmp(&bytes[at], "fmt ", 4) && size >= 16) {
            format = little(body, 2);
            wave.channels = int(little(body + 2, 2));
            wave.rate = int(little(body + 4, 4));
            bits = int(little(body + 14, 2));
            if (format == 0xFFFE && size >= 26) format = little(body + 24, 2);  // extensible: its sub-format
        } else if (!std::memcmp(&bytes[at], "data", 4)) {
            if (wave.channels <= 0 || wave.rate <= 0) break;
            if (format == 1 && bits == 16) {
                wave.integers.resize(size / 2);
                std::memcpy(wave.integers.data(), body, wave.integers.size() * 2);
            } else if (format == 3 && bits == 32) {
                wave.isFloat = true;
                wave.floats.resize(size / 4);
                std::memcpy(wave.floats.data(), body, wave.floats.size() * 4);
            } else {
                why = "only 16-bit integer and 32-bit float samples are read";
                return std::nullopt;
            }
            return wave;
        }
        at += 8 + size + (size & 1);
    }
    why = "no format and data in the file";
    return std::nullopt;
}

// The file cut into buffers of `--buffer-ms`, each judged as the capture judges a buffer: its
// first channel's level, whether that is any sound (above zero) and whether it is speech.
int run(const Script& script, std::ostream& out, std::ostream& err) {
    const auto path = argument(script, "wav", "");
    const int milliseconds = std::atoi(argument(script, "buffer-ms", "100").c_str());
    std::string why;
    const auto wave = path.empty() ? std::nullopt : readWave(path, why);
    if (!wave || milliseconds <= 0) {
        err << "level: " << (path.empty() ? "no --wav=" : why) << "\n";
        return 2;
    }
    const size_t length = std::max<size_t>(1, size_t(wave->rate) * size_t(milliseconds) / 1000);
    std::vector<int16_t> integers(length);
    std::vector<float> floats(length);
    for (size_t first = 0, index = 0; first < wave->frames(); first += length, ++index) {
        const size_t count = std::min(length, wave->frames() - first);
        float level;
        if (wave->isFloat) {
            for (size_t i = 0; i < count; ++i) floats[i] = wave->floats[(first + i) * size_t(wave->channels)];
            level = CallChannelHealth::level(std::span<const float>(floats.data(), count));
        } else {
            for (size_t i = 0; i < count; ++i) integers[i] = wave->integers[(first + i) * size_t(wave->channels)];
            level = CallChannelHealth::level(std::span<const int16_t>(integers.data(), count));
        }
        out << fmt::format("{} {:.3f} level={:.6f} sound={} speech={}\n", index, double(first) / wave->rate, level,
                           level > 0 ? "yes" : "no", CallChannelHealth::isSpeech(level) ? "yes" : "no");
    }
    return 0;
}

const CallRulesCommand command{"level", "--wav=FILE [--buffer-ms=100] (no script lines)", run};

}  // namespace
}  // namespace corvane::callrules::levelscript
