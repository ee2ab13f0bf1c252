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
};

}  // namespace corvane
