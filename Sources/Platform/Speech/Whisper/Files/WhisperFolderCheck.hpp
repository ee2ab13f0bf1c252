#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ModelFiles/SafetensorsHeader.hpp"
#include "Platform/Speech/Whisper/Files/WhisperConfig.hpp"

namespace corvane {

// Every tensor a Whisper network of this configuration reads, by its name in `model.safetensors`,
// with its shape: the convolutions, positions, layers and norms of the encoder and the decoder.
std::map<std::string, std::vector<int64_t>> whisperTensorShapes(const WhisperConfig& config);

// Why the tensors of a weights header do not make the network of this configuration: the first
// tensor missing or of another shape. None when every tensor is there in its shape.
std::optional<std::string> whisperTensorProblem(const WhisperConfig& config,
                                                const std::map<std::string, SafetensorsTensor>& tensors);

// Why a folder does not hold a Whisper model that loads, read from its files as the model reads
// them without reading the weights: the network's and the decoding's configuration, the tokenizer,
// the weights' header against the file's size, and the header's tensors against the configuration.
// None when it holds one. Blocking.
std::optional<std::string> whisperFolderProblem(const std::filesystem::path& folder);

}  // namespace corvane
