#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "CorvaneDiarizer/DiarizationModel.hpp"
#include "CorvaneDiarizer/DiarizerConfig.hpp"

namespace corvane {

// The models the voices listener runs: the network of the model folder when it loads, else our
// voice embedder, which needs no files, so a call's voices are always told apart. On this computer
// no runtime runs the network, so the embedder is what it gets.
struct VoiceModels {
    std::shared_ptr<DiarizationModel> model;
    bool network = false;
    // Why the network was not used: the loader's error text.
    std::string networkRefusal;
};

VoiceModels makeVoiceModels(const DiarizerConfig& config, const std::filesystem::path& directory);

}  // namespace corvane
