/*
 * Reads one WAV file, cuts it into buffers of equal length and prints a line for each with its
 * index, start time, level and the two verdicts. The samples stay in the type the file holds, so
 * the level is computed by the overload for that type. Nothing is printed to the output until the
 * file and the buffer length have been accepted.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <vector>

#include "Audio/CallChannelHealth.hpp"
#include "CallRulesCommand.hpp"
#include "Support/WavFile.hpp"

namespace corvane::callrules::levelscript {
namespace {

// The samples of a PCM WAV file, 16-bit integer or 32-bit float, any channel count.
struct Wave {
    bool isFloat = false;
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> integers;
    std::vector<float> floats;

    // A frame is one sample for each channel, so 9600 stereo samples are 4800 frames. The channel
    // count must be above zero, which readWave checks before it makes a Wave.
    size_t frames() const { return (isFloat ? floats.size() : integers.size()) / size_t(channels); }
};

std::optional<Wave> readWave(const std::string& path, std::string& why) {
    const auto file = test::readWavFile(path);
    if (!file) {
        why = "not a WAV file";
        return std::nullopt;
    }
    if (!file->hasData || file->cut || file->channels <= 0 || file->rate <= 0) {
        why = "no format and data in the file";
        return std::nullopt;
    }
    Wave wave;
    wave.channels = file->channels;
    wave.rate = file->rate;
    // In a WAV header format 1 is integer PCM and format 3 is IEEE float. Both the format and the
    // width must match, so 24-bit integer files are refused.
    if (file->format == 1 && file->bits == 16) {
        wave.integers = file->integers();
    } else if (file->format == 3 && file->bits == 32) {
        wave.isFloat = true;
        wave.floats = file->floats();
    } else {
        why = "only 16-bit integer and 32-bit float samples are read";
        return std::nullopt;
    }
    return wave;
}

// The file cut into buffers of `--buffer-ms`, each judged as the capture judges a buffer: its
// first channel's level, whether that is any sound (above zero) and whether it is speech.
int run(const Script& script, std::ostream& out, std::ostream& err) {
    const auto path = argument(script, "wav", "");
    // Text that is not a number comes back from atoi as zero and is refused below together with
    // negative lengths.
    const int milliseconds = std::atoi(argument(script, "buffer-ms", "100").c_str());
    std::string why;
    const auto wave = path.empty() ? std::nullopt : readWave(path, why);
    if (!wave || milliseconds <= 0) {
        err << "level: " << (path.empty() ? "no --wav=" : why) << "\n";
        return 2;
    }
    // At 48000 frames a second, 100 ms gives 4800 frames; fractions are cut off. The minimum of
    // one keeps the loop moving when a low rate and a short buffer round down to zero.
    const size_t length = std::max<size_t>(1, size_t(wave->rate) * size_t(milliseconds) / 1000);
    std::vector<int16_t> integers(length);
    std::vector<float> floats(length);
    for (size_t first = 0, index = 0; first < wave->frames(); first += length, ++index) {
        // The last buffer may be shorter. Only its count of samples is passed on, so leftovers of
        // the buffer before it in the reused vector are not measured.
        const size_t count = std::min(length, wave->frames() - first);
        float level;
        if (wave->isFloat) {
            // Steps over whole frames to take the first channel: in stereo, frame 10 is read from
            // sample 20.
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
