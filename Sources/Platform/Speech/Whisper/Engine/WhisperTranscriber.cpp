/*
 * Builds one text from a transcription's segments, skipping empty ones so that the joins leave no
 * doubled or stray spaces.
 */
#include "Platform/Speech/Whisper/Engine/WhisperTranscriber.hpp"

namespace corvane {

std::string Transcription::text() const {
    std::string joined;
    for (const auto& segment : segments) {
        if (segment.text.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += segment.text;
    }
    return joined;
}

}  // namespace corvane
