#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What one side's track of a call writes to its log; every line starts with the side ("me", "them").
enum class CallTrackEvent {
    quickLiveWords,         // the listeners that give the live words quickly
    liveWordsEnded,         // a listener of the live words ended, and why
    trackEnded,             // a listener of the lines ended, and why
    languageChosen,         // the language the side is heard in, with each listener's showing
    liveWordsChoice,        // the listener the live words now come from
    languageWatch,          // the lines heard in another language call a challenger, perhaps already listening
    downloadStarted,        // a language's model began to download
    downloadFailed,         // … failed
    downloadFinished,       // … finished, in whole seconds
    challengerNeedsFormat,  // a challenger would need another audio format, so it is refused
    challengerRefused,      // a challenger heard worse than the language in use, or too little
    challengerSwitched,     // a challenger heard better: the side switched to it at the seam
    finishTimedOut,         // the side's finish ran out of time, after this many seconds
    settlingTimedOut,       // settling what was heard ran out of time
};

// The one place that words the tracks' log lines.
inline constexpr std::array kCallTrackEventTexts{
    LogEventText{CallTrackEvent::quickLiveWords, "{} live words: quick {}"},
    LogEventText{CallTrackEvent::liveWordsEnded, "{} live words {} ended: {}"},
    LogEventText{CallTrackEvent::trackEnded, "{} track {} ended: {}"},
    LogEventText{CallTrackEvent::languageChosen, "{} language \u2192 {} {}"},
    LogEventText{CallTrackEvent::liveWordsChoice, "{} live words \u2192 {}"},
    // The last place holds ", already listening" where the challenger was listening already.
    LogEventText{CallTrackEvent::languageWatch, "{} language watch: {} {}/{} lines \u2192 challenger {} ({}{})"},
    LogEventText{CallTrackEvent::downloadStarted, "model download {} started"},
    LogEventText{CallTrackEvent::downloadFailed, "model download {} failed"},
    LogEventText{CallTrackEvent::downloadFinished, "model download {} finished in {}s"},
    LogEventText{CallTrackEvent::challengerNeedsFormat, "{} challenger {} needs another audio format \u2192 refused"},
    LogEventText{CallTrackEvent::challengerRefused, "{} challenger {} {} vs {} \u2192 refused"},
    LogEventText{CallTrackEvent::challengerSwitched, "{} challenger {} {} vs {} {} \u2192 switched at {}"},
    LogEventText{CallTrackEvent::finishTimedOut, "{} track finish TIMED OUT after {}s"},
    LogEventText{CallTrackEvent::settlingTimedOut, "{} track settling TIMED OUT after {}s"},
};

// The note of a language watch whose challenger was listening already.
inline constexpr std::string_view kAlreadyListening = ", already listening";

constexpr const auto& logEventTexts(CallTrackEvent) { return kCallTrackEventTexts; }

}  // namespace corvane
