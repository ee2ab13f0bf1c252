#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CorvaneDiarizer/StreamingDiarizer.hpp"
#include "CorvaneDiarizer/VoiceEmbedder.hpp"
#include "CorvaneDiarizer/VoiceEncoderModel.hpp"
#include "Support/VoiceEncoderFile.hpp"

namespace corvane {
namespace {

// The program's processor time; it runs on this thread alone.
double threadSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Two hours of bursts of two buzzing "voices" and silence, fed in 100 ms pieces as the voices
// listener does: what the front end keeps stays bounded, the speaker cache stays full once full,
// every 10 ms frame gets its probabilities, and the processor time is a small share of the audio.
TEST(DiarizerCost, TwoHoursStayBoundedAndCheap) {
    const DiarizerConfig config = *DiarizerConfig::preset("c128-split-w8a8");
    StreamingDiarizer diarizer(config, std::make_shared<VoiceEmbedder>());
    const int64_t rate = DiarizerConfig::sampleRate;
    const int64_t total = 2 * 3600 * rate;
    const int64_t piece = rate / 10;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> samples(static_cast<size_t>(piece));

    // The samples of one frame's window and one hop more; the mel frames of one chunk's window.
    const size_t windowSamples = 400 + 160;
    const size_t windowFrames = static_cast<size_t>(config.chunkMelFrames());
    size_t mostSamples = 0;
    size_t mostFrames = 0;
    bool cacheFilled = false;
    int64_t cacheDropsAfterFilling = 0;
    int64_t frames = 0;
    double cpu = 0;
    double phase = 0;
    for (int64_t at = 0; at < total; at += piece) {
        // Three seconds of one voice, one of silence, three of the other, one of silence.
        const int64_t second = at / rate;
        const int64_t part = second % 8;
        const float pitch = part < 3 ? 140.0f : part >= 4 && part < 7 ? 230.0f : 0.0f;
        for (int64_t i = 0; i < piece; ++i) {
            phase += pitch / static_cast<double>(rate);
            const float buzz = static_cast<float>(phase - std::floor(phase)) - 0.5f;
            samples[static_cast<size_t>(i)] = pitch > 0 ? 0.3f * buzz + 0.01f * noise(random) : 0.0f;
        }
        const double started = threadSeconds();
        diarizer.appendAudio(samples);
        const auto results = diarizer.processBufferedAudio();
        cpu += threadSeconds() - started;
        for (const auto& result : results) frames += result.frameCount;
        mostSamples = std::max(mostSamples, diarizer.frontend().retainedSamples());
        mostFrames = std::max(mostFrames, diarizer.frontend().cachedMelFrames());
        const int64_t cache = diarizer.state().spkcacheLength;
        if (cacheFilled && cache != config.spkcacheLen) ++cacheDropsAfterFilling;
        cacheFilled = cacheFilled || cache == config.spkcacheLen;
    }
    const double started = threadSeconds();
    for (const auto& result : diarizer.finishStream()) frames += result.frameCount;
    cpu += threadSeconds() - started;

    const double audioSeconds = static_cast<double>(total) / static_cast<double>(rate);
    std::printf("two hours: %.1f s of processor time, %.3f %% of the audio; at most %zu samples, %zu frames kept\n",
                cpu, 100.0 * cpu / audioSeconds, mostSamples, mostFrames);
    RecordProperty("processorShare", std::to_string(cpu / audioSeconds));
    EXPECT_LE(mostSamples, windowSamples);
    EXPECT_LE(mostFrames, windowFrames);
    EXPECT_TRUE(cacheFilled);
    EXPECT_EQ(cacheDropsAfterFilling, 0);
    EXPECT_EQ(frames, total / 160 + 1);
    EXPECT_LT(cpu, 0.02 * audioSeconds);
}

// 16-bit 16 kHz mono samples of a raw file, or of a WAV file's data chunk.
std::vector<float> speechSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.rfind("RIFF", 0) == 0) {
        const size_t data = bytes.find("data");
        bytes = data == std::string::npos ? std::string() : bytes.substr(data + 8);
    }
    std::vector<float> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t value = 0;
        std::memcpy(&value, bytes.data() + 2 * i, 2);
        samples[i] = static_cast<float>(value) / 32768.0f;
    }
    return samples;
}

// Ten minutes of real speech with hardly a pause (the reader's sentences and the man's clips over
// and over, 0.3 s apart), heard by the trained speaker encoder: its share of a processor while
// someone speaks stays under 3 %, and what the front end keeps for it stays one window's samples.
TEST(DiarizerCost, TenMinutesOfSpeechCostTheEncoderLittle) {
    const test::VoiceEncoderFolder found = test::voiceEncoderFolder();
    ASSERT_TRUE(found) << found.why;
    const std::string data = "/usr/share/pocketsphinx/test/data/";
    std::vector<float> round;
    for (const char* clip : {"librivox/sense_and_sensibility_01_austen_64kb-0870.wav", "goforward.raw",
                             "librivox/sense_and_sensibility_01_austen_64kb-0880.wav", "numbers.raw",
                             "librivox/sense_and_sensibility_01_austen_64kb-0890.wav", "something.raw",
                             "librivox/sense_and_sensibility_01_austen_64kb-0920.wav"}) {
        const std::vector<float> samples = speechSamples(data + clip);
        ASSERT_GT(samples.size(), 16000u) << clip << " (pocketsphinx-testdata is needed)";
        round.insert(round.end(), samples.begin(), samples.end());
        round.insert(round.end(), 4800, 0.0f);
    }
    const DiarizerConfig config = *DiarizerConfig::preset("c128-split-w8a8");
    StreamingDiarizer diarizer(config, VoiceEncoderModel::load(found.folder));
    const int64_t rate = DiarizerConfig::sampleRate;
    const size_t total = static_cast<size_t>(600 * rate);
    const size_t piece = static_cast<size_t>(rate / 10);
    std::vector<float> samples(piece);
    size_t mostSamples = 0;
    int64_t frames = 0;
    int64_t spoken = 0;
    double cpu = 0;
    for (size_t at = 0; at < total; at += piece) {
        for (size_t i = 0; i < piece; ++i) samples[i] = round[(at + i) % round.size()];
        const double started = threadSeconds();
        diarizer.appendAudio(samples);
        const auto results = diarizer.processBufferedAudio();
        cpu += threadSeconds() - started;
        for (const auto& result : results) {
            frames += result.frameCount;
            spoken += std::count_if(result.probabilities.begin(), result.probabilities.end(),
                                    [](float p) { return p > 0.5f; });
        }
        mostSamples = std::max(mostSamples, diarizer.frontend().retainedSamples());
    }
    const double audioSeconds = static_cast<double>(total) / static_cast<double>(rate);
    std::printf("ten minutes of speech: %.1f s of processor time, %.2f %% of the audio; at most %zu samples kept\n",
                cpu, 100.0 * cpu / audioSeconds, mostSamples);
    RecordProperty("processorShare", std::to_string(cpu / audioSeconds));
    // Most of the time someone speaks, so most frames carry a voice.
    EXPECT_GT(spoken, frames / 2);
    EXPECT_LE(mostSamples, static_cast<size_t>((config.chunkMelFrames() + 2) * 160) + piece);
    EXPECT_LT(cpu, 0.03 * audioSeconds);
}

}  // namespace
}  // namespace corvane
