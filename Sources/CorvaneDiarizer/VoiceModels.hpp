#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneDiarizer/DiarizationModel.hpp"
#include "CorvaneDiarizer/DiarizerConfig.hpp"

namespace corvane {

// The models the voices listener runs: the network of the model folder when it loads, else the
// trained speaker encoder of the voice model folder when that loads, else our voice embedder,
// which needs no files, so a call's voices are always told apart. On this computer no runtime runs
// the network, so the encoder or the embedder is what it gets.
struct VoiceModels {
    std::shared_ptr<DiarizationModel> model;
    bool network = false;
    bool encoder = false;
    // Why the network or the encoder was not used: the network loader's error text, and the
    // encoder's reason alone (its error's case names the network).
    std::string networkRefusal;
    std::string encoderRefusal;
};

// None for a folder skips its model.
VoiceModels makeVoiceModels(const DiarizerConfig& config, const std::optional<std::filesystem::path>& networkFolder,
                            const std::optional<std::filesystem::path>& encoderFolder);

}  // namespace corvane
