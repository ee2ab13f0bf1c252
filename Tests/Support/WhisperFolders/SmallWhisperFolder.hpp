#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Platform/Speech/Whisper/Files/WhisperConfig.hpp"

namespace corvane::test {

// The configuration of a Whisper network small enough to write in a test (`config.json`): its
// vocabulary just holds the 1501 timestamps after "<|notimestamps|>".
nlohmann::json smallWhisperConfig();
// The same as the network's reader gives it.
WhisperConfig smallWhisperNetwork();
// Its `generation_config.json`: multilingual with "en", "es" and "haw", or English only.
nlohmann::json smallWhisperGeneration(bool multilingual = true);

// A safetensors file of float32 zeros in the given shapes, in the order of their names.
std::string safetensorsOf(const std::map<std::string, std::vector<int64_t>>& shapes);

void writeText(const std::filesystem::path& file, const std::string& text);

// A small Whisper model's files that load: the configuration above, its tensors, and a
// vocabulary with merges. Returns the names of the files written.
std::vector<std::string> writeSmallWhisperFolder(const std::filesystem::path& folder,
                                                 const nlohmann::json& generation = smallWhisperGeneration());

}  // namespace corvane::test
