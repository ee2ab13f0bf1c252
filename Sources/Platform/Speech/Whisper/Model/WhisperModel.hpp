#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Speech/Whisper/Decoding/WhisperDecoder.hpp"
#include "Platform/Speech/Whisper/Engine/WhisperTranscriber.hpp"

namespace corvane {

// A model's files could not be read or do not make a Whisper model.
class WhisperError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A Whisper model (tiny, base, small…) read from a folder of the hub's files: `config.json`,
// `generation_config.json`, `model.safetensors`, and the tokenizer's `vocab.json` with
// `added_tokens.json` or `tokenizer.json`. Reads 16 kHz mono samples in [-1, 1], at most 30 s a
// call. Its weights are read-only once loaded: `transcribe` and `detectLanguage` may run on several
// threads at once (both sides of a call share one model).
class WhisperModel {
public:
    static constexpr int kRate = 16000;
    static constexpr double kMaxSeconds = 30.0;

    // Throws WhisperError when the folder does not hold a whole, readable model.
    static std::unique_ptr<WhisperModel> load(const std::filesystem::path& folder);
    ~WhisperModel();

    // The languages the model knows ("en", "es", …), ascending; an English-only model knows "en".
    std::vector<std::string> languages() const;
    bool multilingual() const;

    // The model's own language detection: languages with their probabilities, most likely first.
    std::vector<std::pair<std::string, double>> detectLanguage(std::span<const float> samples) const;

    // Greedy decoding with the model's suppressed tokens, at most 224 tokens; the no-speech
    // probability is read at the start of the transcript. An English-only model hears English
    // whatever language is asked.
    Transcription transcribe(std::span<const float> samples, const TranscriptionRequest& request = {}) const;

    struct Impl;

private:
    explicit WhisperModel(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvane
