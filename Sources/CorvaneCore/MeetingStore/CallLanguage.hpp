#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/TextLanguageReader.hpp"

namespace corvane {

struct MeetingRecord;

// Which language a call is in: the languages to listen in, what a text reads as, the language the
// notes of a finished call are written in, and whether a recording is worth hearing again.
namespace CallLanguage {

inline constexpr std::string_view primaryKey = "meetings.locale";
inline constexpr std::string_view secondaryKey = "meetings.locale.secondary";
// Characters from which the text alone may decide a call's language.
inline constexpr int64_t enoughText = 200;
// Probability at or above which the text alone decides.
inline constexpr double sureEnough = 0.8;
// Characters from which a recording may be heard again.
inline constexpr int64_t enoughToHearAgain = 40;
// Lines from the call's start that its check reads: many times what a language needs, and a long
// call costs no more than a short one.
inline constexpr size_t linesRead = 1000;

struct Wanted {
    std::string primary;
    std::string secondary;  // empty when there is none
    bool fromDictation = false;
    bool operator==(const Wanted&) const = default;
};

struct Reading {
    // Language code to probability; tags that fold into one code carry the sum.
    std::map<std::string, double> hypotheses;
    int64_t characters = 0;  // user-perceived characters of the text read

    // The likeliest code; among equal probabilities the one that sorts first.
    std::optional<std::pair<std::string, double>> top() const;
    bool operator==(const Reading&) const = default;
};

struct Decision {
    enum class Source { text, engine };
    std::string code;
    std::string name;  // English
    Source source = Source::text;
    bool operator==(const Decision&) const = default;
};

// "text" or "engine".
std::string_view rawValue(Decision::Source source);

struct Check {
    std::vector<std::string> engine;  // the locale identifiers the call was transcribed in
    Reading reading;
    std::optional<Decision> decision;

    // "language check: engine en-US + es-ES, text es 0.86 over 412 chars → Spanish, from the text"
    std::string logLine() const;
    bool operator==(const Check&) const = default;
};

// The call languages, or the dictation languages when no call language is set. An empty primary is
// the caller's to turn into the system's locale.
Wanted wanted(std::string_view callPrimary, std::string_view callSecondary, std::string_view dictationPrimary,
              std::string_view dictationSecondary);

// The language code of a locale identifier: the one rule the following of languages uses too.
using CallLanguageFollow::code;

Reading reading(std::string_view text, const TextLanguageReader& reader);

std::optional<Decision> decide(const std::vector<std::string>& engine, const Reading& reading);

// The language to hear a recording again in, when its text reads as another language the caller
// can transcribe in.
std::optional<std::string> hearAgain(std::string_view heardIn, const Reading& reading,
                                     const std::set<std::string>& known);

// The reading of the text of a record's first `linesRead` lines without the person's echoes of the
// other side, and its decision.
Check check(const MeetingRecord& record, const TextLanguageReader& reader);

}  // namespace CallLanguage

}  // namespace corvane
