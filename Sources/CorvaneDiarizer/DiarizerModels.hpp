#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneDiarizer/DiarizationModel.hpp"
#include "CorvaneDiarizer/DiarizationNetwork.hpp"
#include "CorvaneDiarizer/DiarizerConfig.hpp"

namespace corvane {

// The diarization network of the speaker-voices model folder. No runtime on this computer runs its
// compiled model, so loading checks the folder as the model needs it (the model, its silence
// embedding and, for split graphs, the pre-encode projection) and then refuses the model by name;
// nothing in the folder is executed or parsed beyond the two side files.
//
// With a network that runs, one chunk is projected to the embedding width here, packed with the
// speaker cache and the FIFO into the network's fixed-size input, run, and read back.
class DiarizerModels : public DiarizationModel {
public:
    using Output = DiarizationModel::Output;

    // Builds the inputs and output backings once; throws modelLoadFailed for a configuration that
    // is not split-graph.
    DiarizerModels(const DiarizerConfig& config, std::shared_ptr<DiarizationNetwork> network,
                   std::vector<float> silenceEmbedding, std::optional<std::vector<float>> preEncodeProjection);

    Output runSplit(std::span<const float> chunk, int64_t chunkLength, const DiarizerStreamingState& state,
                    const DiarizerConfig& config) override;
    const std::vector<float>& silenceEmbedding() const override { return silenceEmbedding_; }
    // Whether predictions still write into the output backings (a failed run drops them for good).
    bool usesBackings() const { return useBackings_; }

    // A multi-array's elements in row-major order as 32-bit floats: block copies for 32- and
    // 16-bit floats with unit last stride, element by element otherwise.
    static std::vector<float> floats(const NetworkArray& array);

    // Throws DiarizerError modelLoadFailed with the reason.
    static std::shared_ptr<DiarizationModel> load(const DiarizerConfig& config, const std::filesystem::path& directory);

    // The side files as the loader reads them; exposed for the checks' own tests.
    static std::vector<float> readSilenceEmbedding(const std::filesystem::path& directory);
    static std::optional<std::vector<float>> readProjection(const DiarizerConfig& config,
                                                            const std::filesystem::path& directory);

private:
    std::shared_ptr<DiarizationNetwork> network_;
    std::vector<float> silenceEmbedding_;
    std::optional<std::vector<float>> preEncodeProjection_;
    NetworkArray packed_;
    NetworkArray attnBias_;
    NetworkArray outputMask_;
    NetworkArray predsBacking_;
    NetworkArray hiresBacking_;
    bool useBackings_ = true;
};

}  // namespace corvane
