#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Support/HubModel.hpp"
#include "Support/SpokenWords.hpp"

namespace corvane::test {

// The LibriVox clips of pocketsphinx-testdata with the words of their lines in its transcription
// ("<s> words </s> (name)").
struct LibriVoxClip {
    std::filesystem::path file;
    std::string words;
};

inline std::vector<LibriVoxClip> libriVoxClips() {
    const std::filesystem::path folder = "/usr/share/pocketsphinx/test/data/librivox";
    std::vector<LibriVoxClip> clips;
    std::ifstream transcription(folder / "transcription");
    const std::regex line(R"(<s>(.*)</s>\s*\((.*)\))");
    for (std::string text; std::getline(transcription, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line)) clips.push_back({folder / (match[2].str() + ".wav"), match[1]});
    }
    return clips;
}

// The hub's Whisper files the model reads.
inline HubModel whisperModel(const std::string& repository) {
    return fetchHubModel(repository, {"config.json", "generation_config.json", "model.safetensors", "vocab.json",
                                      "added_tokens.json", "merges.txt", "tokenizer.json", "special_tokens_map.json",
                                      "preprocessor_config.json", "normalizer.json"});
}

// Words the recogniser and the book spell differently, read alike.
inline std::vector<std::string> comparable(const std::string& text) {
    std::vector<std::string> out;
    for (auto word : spokenWords(text)) {
        if (word == "mr") word = "mister";
        if (word == "mrs") word = "missus";
        out.push_back(word);
    }
    return out;
}

// Word errors (substitutions, deletions, insertions) of `heard` against `said`.
inline std::size_t wordErrors(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
    std::vector<std::size_t> row(heard.size() + 1);
    for (std::size_t j = 0; j <= heard.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= said.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= heard.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (said[i - 1] == heard[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[heard.size()];
}

}  // namespace corvane::test
