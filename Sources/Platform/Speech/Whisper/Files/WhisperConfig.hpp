#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The shape of a Whisper network, from its `config.json`.
struct WhisperConfig {
    int dModel = 0;
    int encoderLayers = 0;
    int encoderHeads = 0;
    int encoderFfnDim = 0;
    int decoderLayers = 0;
    int decoderHeads = 0;
    int decoderFfnDim = 0;
    int numMelBins = 0;
    int vocabSize = 0;
    int maxSourcePositions = 0;
    int maxTargetPositions = 0;

    bool operator==(const WhisperConfig&) const = default;
};

// How the model decodes, from its `generation_config.json`.
struct WhisperGenerationConfig {
    std::vector<int> suppressTokens;
    std::vector<int> beginSuppressTokens;
    std::map<std::string, int> languageToId;  // "en" → the id of "<|en|>"
    std::map<std::string, int> taskToId;      // "transcribe", "translate"
    int noTimestampsTokenId = 0;
    int decoderStartTokenId = 0;
    int endOfTextTokenId = 0;
    int previousTextTokenId = 0;  // "<|startofprev|>", before a prompt
    bool multilingual = false;
    int maxInitialTimestampIndex = 0;

    // The first timestamp token ("<|0.00|>") follows "<|notimestamps|>".
    int timestampBeginTokenId() const { return noTimestampsTokenId + 1; }
    // "<|nospeech|>" (or "<|nocaptions|>") comes just before "<|notimestamps|>".
    int noSpeechTokenId() const { return noTimestampsTokenId - 1; }

    bool operator==(const WhisperGenerationConfig&) const = default;
};

// Both throw WhisperFileError naming the key that is missing, of the wrong type or out of range.
WhisperConfig parseWhisperConfig(std::string_view json);
// `config` bounds the token ids: every id named must be one of the vocabulary's.
WhisperGenerationConfig parseWhisperGenerationConfig(std::string_view json, const WhisperConfig& config);

}  // namespace corvane
