#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What choosing the listeners of a call's speech writes to the log.
enum class SpeechSetupEvent {
    callLanguages,       // the listeners picked, from the call's own languages
    dictationLanguages,  // … from dictation's languages
    secondDropped,       // the two languages share no audio format: only the first is heard
    noModel,             // no model for this language
};

// The one place that words the speech setup's log lines.
inline constexpr std::array kSpeechSetupEventTexts{
    LogEventText{SpeechSetupEvent::callLanguages, "speech: {}, the call languages"},
    LogEventText{SpeechSetupEvent::dictationLanguages, "speech: {}, dictation's languages"},
    LogEventText{SpeechSetupEvent::secondDropped, "speech: no shared format, second language dropped"},
    LogEventText{SpeechSetupEvent::noModel, "speech: no model for {}"},
};

constexpr const auto& logEventTexts(SpeechSetupEvent) { return kSpeechSetupEventTexts; }

}  // namespace corvane
