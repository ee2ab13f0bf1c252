#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace corvane {

class LogMelFrontEnd;

// A trained speaker encoder: a generalised end-to-end (GE2E) d-vector network, three LSTM layers
// of 256 over 40 mel bands of power and a ReLU projection to 256 values, whose L2-normed output
// lies near the output of the same voice and far from other voices', whatever is said and over
// steady noise. It hears 1.6 s at a time, its level brought to -30 dBFS first as in its training.
//
// The weights come from a safetensors file holding the network's `lstm.weight_ih_l0` …
// `lstm.bias_hh_l2`, `linear.weight` and `linear.bias` as 32-bit floats; loading checks every
// name and shape and throws DiarizerError modelLoadFailed for a file that is not that network.
class VoiceEncoder {
public:
    static constexpr int64_t melBands = 40;
    static constexpr int64_t hidden = 256;
    static constexpr int64_t layers = 3;
    static constexpr int64_t dims = 256;
    // What one description hears: 160 frames of 10 ms.
    static constexpr int64_t windowFrames = 160;
    static constexpr int64_t hopSamples = 160;
    static constexpr int64_t fftSamples = 400;
    static constexpr double levelDBFS = -30.0;

    static std::shared_ptr<const VoiceEncoder> load(const std::filesystem::path& file);

    // One L2-normed description (`dims` values) of each run of mel frames: `windowFrames` frames a
    // run laid one after another in `mels`, of which the run's length counts.
    std::vector<float> describe(std::span<const float> mels, const std::vector<int64_t>& lengths) const;
    // A stretch of speech: its first sample and its length in 10 ms frames (at most windowFrames).
    struct Stretch {
        int64_t start = 0;
        int64_t frames = windowFrames;
    };
    // Both at once: one description per stretch of `samples`, each stretch's level brought to -30 dBFS.
    std::vector<float> describeSamples(std::span<const float> samples, const std::vector<Stretch>& stretches) const;

private:
    // The 40 mel bands of power of every 10 ms frame of 16 kHz `samples` (centred 25 ms Hann
    // windows), with the samples' level first brought to -30 dBFS. `frames` of them.
    std::vector<float> melFrames(std::span<const float> samples, int64_t frames) const;

    struct Layer {
        std::vector<float> inputWeights;   // input × 4·hidden, transposed so a gate row runs on
        std::vector<float> hiddenWeights;  // hidden × 4·hidden
        std::vector<float> bias;           // 4·hidden, both biases summed
        int64_t inputs = 0;
    };
    std::vector<Layer> layers_;
    std::vector<float> projection_;  // hidden × dims, transposed
    std::vector<float> projectionBias_;
    std::shared_ptr<const LogMelFrontEnd> mel_;
};

}  // namespace corvane
