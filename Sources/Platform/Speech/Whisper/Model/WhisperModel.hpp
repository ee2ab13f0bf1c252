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

namespace corvane {

// A model's files could not be read or do not make a Whisper model.
class WhisperError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WhisperTranscript {
    std::string language;  // the language decoded ("en"), given or detected
    double noSpeechProbability = 0;
    std::vector<WhisperSegment> segments;
    // Every token decoded, timestamps among them, without the end of text: a later decode of the
    // same speech grown longer takes them as its draft.
    std::vector<int> tokens;
    // How many of the draft's tokens the decoder took as they were.
    int draftTaken = 0;
    // The decode was given up before its end (`WhisperOptions::giveUp`): it holds no segments, and
    // as its tokens those it had written, a draft for a later decode.
    bool givenUp = false;

    std::string text() const;  // the segments' texts joined by single spaces
};

struct WhisperOptions {
    // The spoken language ("en", "es"); none detects it (a multilingual model) or is English.
    std::optional<std::string> language;
    bool timestamps = true;
    // Encoder frames to use (20 ms each, at most 1500 = 30 s): 0 sizes the context to the audio
    // given, which keeps a short utterance cheap.
    int audioContext = 0;
    int maxTokens = 224;
    // Words the speech may hold (names, terms), given to the decoder as its previous text.
    std::vector<std::string> vocabulary;
    // Tokens an earlier decode wrote for the start of this audio (`WhisperTranscript::tokens`),
    // read in one pass of the decoder: each one it would have written itself costs no step of its
    // own, and the first it would not have written ends the draft. The words are those of
    // decoding without one.
    std::vector<int> draft;
    // Asked between the encoder's layers and before each step of the decoder: true gives the
    // decode up there, so that a decode no longer wanted leaves the computer to one that is.
    std::function<bool()> giveUp;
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

    // Greedy decoding with the model's suppressed tokens; the no-speech probability is read at the
    // start of the transcript.
    WhisperTranscript transcribe(std::span<const float> samples, const WhisperOptions& options = {}) const;

    struct Impl;

private:
    explicit WhisperModel(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvane
