#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "CorvaneDiarizer/DiarizerConfig.hpp"

namespace corvane {

// After the model has run one chunk: moves the chunk's new frames into the FIFO, the oldest FIFO
// frames into the speaker cache, compresses the cache back to its capacity by keeping each
// speaker's most telling frames, and gives the chunk's 10 ms speaker probabilities. Pure
// computation on flat arrays; arguments that do not hold every range it reads throw
// DiarizerError invalidState rather than being read past.
class SpeakerStateUpdater {
public:
    SpeakerStateUpdater(DiarizerConfig config, std::vector<float> silenceEmbedding);

    DiarizerChunkResult update(DiarizerStreamingState& state, std::span<const float> chunkEmbeddings,
                               int64_t chunkEncLength, std::span<const float> predictions,
                               std::span<const float> highResPredictions, int64_t lc, int64_t rc) const;

    struct Compressed {
        std::vector<float> embeddings;
        std::vector<float> predictions;
    };
    struct TopK {
        std::vector<int64_t> indices;
        std::vector<bool> isDisabled;
    };

    // The steps of a compression, each on `frameCount` rows of `numSpeakers` values.
    Compressed compressSpkcache(std::span<const float> embs, std::span<const float> preds, int64_t frameCount) const;
    std::vector<float> logPredScores(std::span<const float> preds, int64_t frameCount) const;
    void disableLowScores(std::span<const float> preds, std::vector<float>& scores, int64_t frameCount,
                          int64_t minPosScores) const;
    void boostTopKScores(std::vector<float>& scores, int64_t frameCount, int64_t k, float scaleFactor) const;
    TopK topKIndices(const std::vector<float>& scores, int64_t frameCount, int64_t k) const;

    const DiarizerConfig& config() const { return config_; }

private:
    DiarizerConfig config_;
    std::vector<float> silenceEmbedding_;
};

}  // namespace corvane
