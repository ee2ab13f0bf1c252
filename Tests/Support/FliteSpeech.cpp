/*
 * Each sentence passes through two child processes, flite writing a WAV file and sox turning it
 * into headerless 16-bit samples, which are read back, mixed with noise and appended to one
 * buffer.
 */
#include "Support/FliteSpeech.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

std::vector<int16_t> fliteSpeech(const std::vector<std::string>& sentences, double gapSeconds) {
    TemporaryFolder folder;
    std::vector<int16_t> out;
    // The fixed seed repeats the same noise on each call.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-40, 40);
    auto addNoise = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) out.push_back(int16_t(noise(random)));
    };
    // A gap of 0.5 s adds 8000 samples.
    addNoise(size_t(gapSeconds * 16000));
    for (size_t i = 0; i < sentences.size(); ++i) {
        const auto wav = folder.path() / ("s" + std::to_string(i) + ".wav");
        const auto raw = folder.path() / ("s" + std::to_string(i) + ".raw");
        auto made = ChildProcess::run("/usr/bin/flite", {"-voice", "slt", "-t", sentences[i], "-o", wav.string()});
        EXPECT_EQ(made.exitStatus, 0) << made.err;
        auto converted = ChildProcess::run("/usr/bin/sox", {wav.string(), "-r", "16000", "-c", "1", "-b", "16", "-e",
                                                            "signed", "-t", "raw", raw.string()});
        EXPECT_EQ(converted.exitStatus, 0) << converted.err;
        const auto bytes = readFile(raw);
        const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
        // Two bytes make one sample. The sum is clamped because narrowing would wrap: 32760 + 40 =
        // 32800 would become -32736, a loud click, instead of 32767.
        for (size_t s = 0; s < bytes.size() / 2; ++s)
            out.push_back(int16_t(std::clamp(int(samples[s]) + noise(random), -32768, 32767)));
        addNoise(size_t(gapSeconds * 16000));
    }
    return out;
}

}  // namespace corvane::test
