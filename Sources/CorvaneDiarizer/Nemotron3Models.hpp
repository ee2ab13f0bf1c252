#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneDiarizer/DiarizationModel.hpp"
#include "CorvaneDiarizer/Nemotron3Config.hpp"

namespace corvane {

// The diarization network of the speaker-voices model folder. No runtime on this computer runs its
// compiled model, so loading checks the folder as the model needs it (the model, its silence
// embedding and, for split graphs, the pre-encode projection) and then refuses the model by name;
// nothing in the folder is executed or parsed beyond the two side files.
class Nemotron3Models {
public:
    using Output = DiarizationModel::Output;

    // Throws Nemotron3Error modelLoadFailed with the reason.
    static std::shared_ptr<DiarizationModel> load(const Nemotron3Config& config,
                                                  const std::filesystem::path& directory);

    // The side files as the loader reads them; exposed for the checks' own tests.
    static std::vector<float> readSilenceEmbedding(const std::filesystem::path& directory);
    static std::optional<std::vector<float>> readProjection(const Nemotron3Config& config,
                                                            const std::filesystem::path& directory);
};

}  // namespace corvane
