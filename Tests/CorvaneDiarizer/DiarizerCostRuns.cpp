/*
 * Streams synthetic audio through a StreamingDiarizer and records what it kept, how many frames it
 * answered and, on request, the processor time spent. Each piece is generated outside the timed
 * part, then appended and processed, and the front end and cache are read afterwards. finishStream
 * comes last, and its frames join the total before the cost is returned.
 */
#include "DiarizerCostRuns.hpp"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "CorvaneDiarizer/StreamingDiarizer.hpp"
#include "CorvaneDiarizer/VoiceEmbedder.hpp"

namespace corvane::test {
namespace {

// This thread's processor time: the diarizer runs its calls on the caller's thread alone.
double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Adds the processor time of `work` to `cost` when the run is timed.
template <class Work>
auto charged(DiarizerCost& cost, bool timed, Work&& work) {
    // An untimed run leaves processorSeconds empty, which differs from a measured zero.
    if (!timed) return work();
    const double started = threadSeconds();
    auto results = work();
    cost.processorSeconds = cost.processorSeconds.value_or(0) + threadSeconds() - started;
    return results;
}

}  // namespace

DiarizerCost buzzingVoices(int64_t seconds, bool timed) {
    const DiarizerConfig config = *DiarizerConfig::preset("c128-split-w8a8");
    StreamingDiarizer diarizer(config, std::make_shared<VoiceEmbedder>());
    const int64_t rate = DiarizerConfig::sampleRate;
    const int64_t total = seconds * rate;
    const int64_t piece = rate / 10;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> samples(static_cast<size_t>(piece));

    DiarizerCost cost;
    // The samples of one frame's window and one hop more; the mel frames of one chunk's window.
    cost.windowSamples = 400 + 160;
    cost.windowFrames = static_cast<size_t>(config.chunkMelFrames());
    // One frame per 160-sample hop and one more: 7200 seconds at 16000 samples a second give
    // 720001.
    cost.expectedFrames = total / 160 + 1;
    cost.audioSeconds = static_cast<double>(total) / static_cast<double>(rate);
    double phase = 0;
    for (int64_t at = 0; at < total; at += piece) {
        // Whole seconds within an eight-second cycle: second 13 gives part 5, the 230 Hz voice;
        // parts 3 and 7 are silent.
        const int64_t part = (at / rate) % 8;
        const float pitch = part < 3 ? 140.0f : part >= 4 && part < 7 ? 230.0f : 0.0f;
        for (int64_t i = 0; i < piece; ++i) {
            // The phase carries over between pieces, so a piece boundary adds no jump to the
            // sawtooth; in silence it stands still.
            phase += pitch / static_cast<double>(rate);
            const float buzz = static_cast<float>(phase - std::floor(phase)) - 0.5f;
            samples[static_cast<size_t>(i)] = pitch > 0 ? 0.3f * buzz + 0.01f * noise(random) : 0.0f;
        }
        const auto results = charged(cost, timed, [&] {
            diarizer.appendAudio(samples);
            return diarizer.processBufferedAudio();
        });
        for (const auto& result : results) cost.frames += result.frameCount;
        cost.mostSamples = std::max(cost.mostSamples, diarizer.frontend().retainedSamples());
        cost.mostFrames = std::max(cost.mostFrames, diarizer.frontend().cachedMelFrames());
        const int64_t cache = diarizer.state().spkcacheLength;
        // Tested before cacheFilled is updated, so the piece that fills the cache is no drop.
        // Later, each piece that leaves it not full counts once.
        if (cost.cacheFilled && cache != config.spkcacheLen) ++cost.cacheDropsAfterFilling;
        cost.cacheFilled = cost.cacheFilled || cache == config.spkcacheLen;
    }
    for (const auto& result : charged(cost, timed, [&] { return diarizer.finishStream(); }))
        cost.frames += result.frameCount;
    return cost;
}

}  // namespace corvane::test
