/*
 * Tries the trained encoder first; with no folder, or when loading throws a DiarizerError, the
 * reason is kept and the file-free embedder takes its place, while other exceptions reach the
 * caller.
 */
#include "CorvaneDiarizer/VoiceModels.hpp"

#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/VoiceEmbedder.hpp"
#include "CorvaneDiarizer/VoiceEncoderModel.hpp"

namespace corvane {

VoiceModels makeVoiceModels(const std::optional<std::filesystem::path>& encoderFolder) {
    VoiceModels models;
    if (encoderFolder) {
        try {
            models.model = VoiceEncoderModel::load(*encoderFolder);
            models.encoder = true;
            return models;
        } catch (const DiarizerError& error) {
            models.encoderRefusal = error.message();
        }
    }
    models.model = std::make_shared<VoiceEmbedder>();
    return models;
}

}  // namespace corvane
