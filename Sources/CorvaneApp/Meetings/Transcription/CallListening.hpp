#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/MeetingHeardBy.hpp"
#include "Platform/Speech/SpeechEngine.hpp"

namespace corvane {

// The locales this computer can transcribe now, by kind of transcriber, and their language codes.
struct CallListeners {
    std::vector<std::string> speech;  // ascending
    std::vector<std::string> dictation;
    std::set<std::string> installedDictation;
    std::set<std::string> codes;  // derived, never given

    CallListeners() = default;
    CallListeners(std::vector<std::string> speech, std::vector<std::string> dictation,
                  std::set<std::string> installedDictation);

    static CallListeners none() { return {}; }
    static CallListeners current(const SpeechEngine& engine);
    std::vector<std::string> dictationOnly() const;

    bool operator==(const CallListeners&) const = default;
};

// From a wanted language to the engine's listeners and modules, and from one final result to lines.
namespace CallListening {

using Listener = CallLanguageFollow::Listener;
using Timed = CallLanguageFollow::Timed;

// One heard line of a final result, on the analyzer's timeline.
struct Heard {
    std::string text;
    std::optional<double> start;
    std::optional<double> end;
    double weighted = 0;
    int64_t scored = 0;
    std::vector<Timed> words;  // each with a start and an end
    bool operator==(const Heard&) const = default;
};

struct Confidence {
    double weighted = 0;
    int64_t scored = 0;
    bool operator==(const Confidence&) const = default;
};

// The speech listener is preferred whenever the speech transcriber has the language.
std::optional<Listener> resolved(const SpeechEngine& engine, const std::string& locale);
// A module named by the listener's identifier (`name` replaces it when given).
SpeechModule module(const Listener& listener, bool partials, const std::string& name = {});
std::optional<SpeechFormat> format(const SpeechEngine& engine, const std::vector<Listener>& listeners);
bool prepare(SpeechEngine& engine, const Listener& listener);

// Characters count user-perceived characters.
Confidence confidence(const std::vector<SpeechRun>& runs);
std::vector<Timed> runs(const std::vector<SpeechRun>& runs);
std::vector<Heard> lines(const std::vector<SpeechRun>& runs, double rangeStart, double rangeDuration, bool cut);

int64_t characters(const std::string& text);

// What a call's record keeps of the engine that heard it; none when the engine does not say.
std::optional<MeetingHeardBy> heardBy(const SpeechEngine& engine);

}  // namespace CallListening

namespace CallNotesWriter {

// The local notes model is an OpenAI-compatible server with no language list to ask; it is asked in
// the call's own language, so every language counts as readable.
bool canRead(const std::string& identifier);

}  // namespace CallNotesWriter

}  // namespace corvane
