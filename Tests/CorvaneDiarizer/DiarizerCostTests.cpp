#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "CorvaneDiarizer/StreamingDiarizer.hpp"
#include "CorvaneDiarizer/VoiceEmbedder.hpp"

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

}  // namespace
}  // namespace corvane
