#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "CorvaneDiarizer/DiarizerConfig.hpp"

namespace corvane {

// What the diarizer asks of a model for one chunk: the speaker predictions of the packed sequence
// (speaker cache, FIFO, the chunk's frames) at the encoder rate and at 10 ms, and the chunk's
// embeddings; and the embedding that stands for silence in the speaker cache. The network of the
// model files and our own voice embedder both stand behind it.
class DiarizationModel {
public:
    struct Output {
        std::vector<float> predictions;         // packedFrames × numSpeakers
        std::vector<float> highResPredictions;  // packedFrames × upsampleFactor × numSpeakers
        std::vector<float> chunkEmbeddings;     // chunkEncFrames × preEncoderDims
        int64_t chunkLength = 0;                // encoder frames of real input in the window
        double inputPrepSeconds = 0;
        double predictSeconds = 0;
        double readbackSeconds = 0;
    };

    virtual ~DiarizationModel() = default;

    // `chunk` is one feature window, `chunkLength` its real mel frames.
    virtual Output runSplit(std::span<const float> chunk, int64_t chunkLength, const DiarizerStreamingState& state,
                            const DiarizerConfig& config) = 0;
    virtual const std::vector<float>& silenceEmbedding() const = 0;

    // Whether the model hears the window's samples as well as its features: only then does the
    // front end keep them for it.
    virtual bool hearsSamples() const { return false; }
    // What the diarizer runs. `samples` are the window's 16 kHz samples from its first mel frame's
    // (mel frame m begins at sample m × 160), as many as the stream holds, or none for a model that
    // does not hear them; such a model runs as runSplit.
    virtual Output runSplitHearing(std::span<const float> chunk, int64_t chunkLength, std::span<const float> samples,
                                   const DiarizerStreamingState& state, const DiarizerConfig& config) {
        (void)samples;
        return runSplit(chunk, chunkLength, state, config);
    }
};

}  // namespace corvane
