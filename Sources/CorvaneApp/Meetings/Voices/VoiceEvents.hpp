#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What telling a call's voices apart writes to its log.
enum class VoiceEvent {
    plainFeature,  // the voices are told apart with the plain voice feature
};

// The one place that words the voices' log lines.
inline constexpr std::array kVoiceEventTexts{
    LogEventText{VoiceEvent::plainFeature, "voices: the plain voice feature"},
};

constexpr const auto& logEventTexts(VoiceEvent) { return kVoiceEventTexts; }

}  // namespace corvane
