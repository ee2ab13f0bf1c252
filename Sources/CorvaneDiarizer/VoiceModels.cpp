#include "CorvaneDiarizer/VoiceModels.hpp"

#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/DiarizerModels.hpp"
#include "CorvaneDiarizer/VoiceEmbedder.hpp"

namespace corvane {

VoiceModels makeVoiceModels(const DiarizerConfig& config, const std::filesystem::path& directory) {
    VoiceModels models;
    try {
        models.model = DiarizerModels::load(config, directory);
        models.network = true;
        return models;
    } catch (const DiarizerError& error) {
        models.networkRefusal = error.what();
    }
    models.model = std::make_shared<VoiceEmbedder>();
    return models;
}

}  // namespace corvane
