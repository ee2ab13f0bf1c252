/*
 * Fetches a fixed set of configuration, weight and tokenizer files from a hub repository through
 * fetchHubModel, so that callers need to name only the repository.
 */
#pragma once

#include <string>

#include "Support/HubModel.hpp"

namespace corvane::test {

// The hub's Whisper files the model reads.
inline HubModel whisperModel(const std::string& repository) {
    return fetchHubModel(repository, {"config.json", "generation_config.json", "model.safetensors", "vocab.json",
                                      "added_tokens.json", "merges.txt", "tokenizer.json", "special_tokens_map.json",
                                      "preprocessor_config.json", "normalizer.json"});
}

}  // namespace corvane::test
