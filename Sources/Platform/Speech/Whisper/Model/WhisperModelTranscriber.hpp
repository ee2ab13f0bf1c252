#pragma once

#include <filesystem>
#include <memory>

#include "Platform/Speech/Whisper/Engine/WhisperTranscriber.hpp"

namespace corvane {

class WhisperModel;

// The Whisper engine's transcriber over a Whisper model read from a folder of the hub's files.
class WhisperModelTranscriber final : public WhisperTranscriber {
public:
    // Throws WhisperError when the folder does not hold a whole, readable model.
    explicit WhisperModelTranscriber(const std::filesystem::path& folder);
    ~WhisperModelTranscriber() override;

    Transcription transcribe(std::span<const float> samples, const TranscriptionRequest& request) const override;
    std::vector<std::pair<std::string, double>> detectLanguage(std::span<const float> samples) const override;

private:
    std::unique_ptr<WhisperModel> model_;
    bool multilingual_ = false;
};

}  // namespace corvane
