/*
 * Adapts a loaded WhisperModel to the transcriber interface by forwarding its calls, and answers
 * language detection itself when the model is English-only.
 */
#include "WhisperModelTranscriber.hpp"

#include "Platform/Speech/Whisper/Model/WhisperModel.hpp"

namespace corvane {

// The header declares model_ before multilingual_, so the model is loaded before it is asked.
WhisperModelTranscriber::WhisperModelTranscriber(const std::filesystem::path& folder)
    : model_(WhisperModel::load(folder)), multilingual_(model_->multilingual()) {}

// Destroying the unique_ptr needs WhisperModel complete, and the header only declares it.
WhisperModelTranscriber::~WhisperModelTranscriber() = default;

Transcription WhisperModelTranscriber::transcribe(std::span<const float> samples,
                                                  const TranscriptionRequest& request) const {
    return model_->transcribe(samples, request);
}

std::vector<std::pair<std::string, double>> WhisperModelTranscriber::detectLanguage(
    std::span<const float> samples) const {
    if (!multilingual_) return {{"en", 1.0}};
    return model_->detectLanguage(samples);
}

}  // namespace corvane
