#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The diarizer's configuration: the model's fixed shapes, the chunking of the stream (counted in
// 80 ms encoder frames) and the speaker cache's rules, in named presets.
struct DiarizerConfig {
    static constexpr int64_t numSpeakers = 8;
    static constexpr int64_t preEncoderDims = 512;
    static constexpr int64_t subsamplingFactor = 8;
    static constexpr int64_t melFeatures = 128;
    static constexpr int64_t sampleRate = 16000;
    static constexpr int64_t upsampleFactor = 8;

    int64_t chunkLen = 0;
    int64_t chunkLeftContext = 0;
    int64_t chunkRightContext = 0;
    int64_t fifoLen = 0;
    int64_t spkcacheLen = 0;
    int64_t spkcacheUpdatePeriod = 0;
    float silenceThreshold = 0.2f;
    float predScoreThreshold = 0.25f;
    float scoresBoostLatest = 0.05f;
    float strongBoostRate = 0.75f;
    float weakBoostRate = 1.5f;
    float minPosScoresRate = 0.5f;
    int64_t spkcacheSilFramesPerSpk = 1;
    static constexpr int64_t maxIndex = 99999;
    bool debugMode = false;

    DiarizerConfig(int64_t chunkLen, int64_t chunkLeftContext, int64_t chunkRightContext, int64_t fifoLen,
                   int64_t spkcacheLen, int64_t spkcacheUpdatePeriod);

    int64_t chunkEncFrames() const { return chunkLeftContext + chunkLen + chunkRightContext; }
    int64_t chunkMelFrames() const { return chunkEncFrames() * subsamplingFactor; }
    int64_t packedFrames() const { return spkcacheLen + fifoLen + chunkLeftContext + chunkLen + chunkRightContext; }
    float outputFrameSeconds() const { return 0.01f; }
    double chunkSeconds() const { return static_cast<double>(chunkLen * subsamplingFactor) * 0.01; }
    double latencySeconds() const {
        return static_cast<double>((chunkLen + chunkRightContext) * subsamplingFactor) * 0.01;
    }

    static DiarizerConfig offline();
    static DiarizerConfig low();
    static DiarizerConfig veryLow();
    static DiarizerConfig ultraLow();
    static DiarizerConfig fast();
    static DiarizerConfig efficient();
    static DiarizerConfig fast24();
    static DiarizerConfig fast32();
    static DiarizerConfig fast128();

    // The preset of that name, exactly as written ("verylow", "c128-split-w8a8" …). None for an
    // unknown name.
    static std::optional<DiarizerConfig> preset(std::string_view name);

    bool operator==(const DiarizerConfig&) const = default;
};

// What the diarizer carries from one chunk to the next: the speaker cache and the FIFO of recent
// encoder frames, each row an embedding with its speakers' probabilities.
struct DiarizerStreamingState {
    std::vector<float> spkcache;
    int64_t spkcacheLength = 0;
    std::vector<float> spkcachePreds;
    bool spkcacheCompressed = false;
    std::vector<float> fifo;
    int64_t fifoLength = 0;
    std::vector<float> fifoPreds;

    explicit DiarizerStreamingState(const DiarizerConfig& config);
    bool operator==(const DiarizerStreamingState&) const = default;
};

// One chunk's speaker probabilities: `frameCount` rows of 10 ms, `numSpeakers` values each.
struct DiarizerChunkResult {
    std::vector<float> probabilities;
    int64_t frameCount = 0;
    int64_t numSpeakers = 0;
    bool operator==(const DiarizerChunkResult&) const = default;
};

// A stretch in which one speaker column talks, in seconds from the start of the analysed audio.
struct DiarizerSegment {
    int64_t speakerIndex = 0;
    float startSeconds = 0;
    float endSeconds = 0;
    bool operator==(const DiarizerSegment&) const = default;
};

}  // namespace corvane
