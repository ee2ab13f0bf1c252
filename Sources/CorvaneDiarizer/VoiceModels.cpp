#include "CorvaneDiarizer/VoiceModels.hpp"

#include "CorvaneDiarizer/Nemotron3Error.hpp"
#include "CorvaneDiarizer/Nemotron3Models.hpp"
#include "CorvaneDiarizer/VoiceEmbedder.hpp"

namespace corvane {

VoiceModels makeVoiceModels(const Nemotron3Config& config, const std::filesystem::path& directory) {
    VoiceModels models;
    try {
        models.model = Nemotron3Models::load(config, directory);
        models.network = true;
        return models;
    } catch (const Nemotron3Error& error) {
        models.networkRefusal = error.what();
    }
    models.model = std::make_shared<VoiceEmbedder>();
    return models;
}

}  // namespace corvane
