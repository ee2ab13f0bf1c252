#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "MeetingStore/CallLanguageFollow.hpp"
#include "Platform/Speech/SpeechEngine.hpp"

namespace corvane {

class DefaultsStore;

// What a call's transcription tracks need to begin: the call's first language and its second when
// it differs, the one format both listeners read, and the locales this computer transcribes now.
struct CallSpeech {
    std::vector<CallLanguageFollow::Listener> picked;
    SpeechFormat format;
    CallListeners listeners;
    bool operator==(const CallSpeech&) const = default;
};

// The call's languages from the settings ("meetings.locale" and its second, else dictation's pair,
// else the system's language), each resolved to a listener of `engine`, with US English standing in
// for a first language nothing transcribes. The models come with the system's packages: each picked
// model is only looked for, nothing is downloaded. None when not even US English resolves, or when
// the first language has no model. Logs its choice, or why there is none, through `log`.
std::optional<CallSpeech> speechSetup(const DefaultsStore& settings, SpeechEngine& engine,
                                      const std::function<void(const std::string&)>& log);

// The system's language as a locale identifier; the C and POSIX locales read as US English.
std::string currentSpeechLocale();

}  // namespace corvane
