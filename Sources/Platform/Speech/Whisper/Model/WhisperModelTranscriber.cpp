#include "WhisperModelTranscriber.hpp"

#include "Platform/Speech/Whisper/Model/WhisperModel.hpp"

namespace corvane {

WhisperModelTranscriber::WhisperModelTranscriber(const std::filesystem::path& folder)
    : model_(WhisperModel::load(folder)), multilingual_(model_->multilingual()) {}

WhisperModelTranscriber::~WhisperModelTranscriber() = default;

Transcription WhisperModelTranscriber::transcribe(std::span<const float> samples,
                                                  const TranscriptionRequest& request) const {
    WhisperOptions options;
    // An English-only model is told no language.
    if (multilingual_ && !request.language.empty()) options.language = request.language;
    options.timestamps = request.timestamps;
    options.audioContext = request.audioContext;
    options.vocabulary = request.vocabulary;
    options.draft = request.draft;
    options.giveUp = request.giveUp;
    const auto heard = model_->transcribe(samples, options);
    Transcription out;
    out.language = heard.language;
    out.noSpeechProbability = heard.noSpeechProbability;
    out.tokens = heard.tokens;
    out.draftTaken = heard.draftTaken;
    out.givenUp = heard.givenUp;
    for (const auto& segment : heard.segments) {
        TranscribedSegment copy{segment.start, segment.end, segment.text, {}};
        for (const auto& token : segment.tokens) copy.tokens.push_back({token.text, token.probability});
        out.segments.push_back(std::move(copy));
    }
    return out;
}

std::vector<std::pair<std::string, double>> WhisperModelTranscriber::detectLanguage(
    std::span<const float> samples) const {
    if (!multilingual_) return {{"en", 1.0}};
    return model_->detectLanguage(samples);
}

}  // namespace corvane
