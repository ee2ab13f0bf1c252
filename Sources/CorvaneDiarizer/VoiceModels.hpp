#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneDiarizer/DiarizationModel.hpp"

namespace corvane {

// The models the voices listener runs: the trained speaker encoder of the voice model folder when
// that loads, else our voice embedder, which needs no files, so a call's voices are always told
// apart.
struct VoiceModels {
    std::shared_ptr<DiarizationModel> model;
    bool encoder = false;
    // Why the encoder was not used: its error's reason alone (the error's case names the model).
    std::string encoderRefusal;
};

// None for the folder skips the encoder.
VoiceModels makeVoiceModels(const std::optional<std::filesystem::path>& encoderFolder);

}  // namespace corvane
