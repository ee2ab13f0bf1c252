#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What telling a call's voices apart writes to its log.
enum class VoiceEvent {
    speakerEncoder,  // the voices are told apart with the speaker encoder of this folder
    voiceEmbedder,   // … with the plain voice feature, and why not the encoder (" (…)") where there is a why
};

// The one place that words the voices' log lines.
inline constexpr std::array kVoiceEventTexts{
    LogEventText{VoiceEvent::speakerEncoder, "voices: the speaker encoder of {}"},
    LogEventText{VoiceEvent::voiceEmbedder, "voices: the plain voice feature{}"},
};

constexpr const auto& logEventTexts(VoiceEvent) { return kVoiceEventTexts; }

}  // namespace corvane
