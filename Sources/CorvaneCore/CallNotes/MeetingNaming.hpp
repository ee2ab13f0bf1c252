#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/TextLanguageReader.hpp"

// What is known of a call's numbered voices for naming them: each voice's label, how often it
// spoke, one sentence it said and the names it may have (heard in a self-introduction, or invited
// to the call). Pure; callable from any thread.
namespace corvane::MeetingNaming {

struct Sketch {
    struct Quote {
        std::string text;  // one sentence of the voice, already shortened
        double at = 0;     // seconds from the start of the call at which that turn began
        bool operator==(const Quote&) const = default;
    };
    struct Suggestion {
        std::string name;                  // the name to give
        std::optional<std::string> heard;  // the words of the transcript that led to it
        bool operator==(const Suggestion&) const = default;
    };

    int64_t voice = 0;
    std::string label;  // the voice's stored name, "You", or its default label
    int64_t turns = 0;
    std::optional<Quote> quote;
    std::vector<Suggestion> suggestions;

    bool operator==(const Sketch&) const = default;
};

// One sketch per voice of the record, in the record's voice order; empty without voices.
std::vector<Sketch> sketches(const MeetingRecord& record);

// The first acceptable self-introduction of a text ("I'm Ana Pérez", "me llamo Marta") as the name
// and the words heard, or none.
std::optional<std::pair<std::string, std::string>> introductionMatch(std::string_view text);
std::optional<std::string> introduction(std::string_view text);

// A text written for the call (its notes page, transcript lines) with the names the person gave
// the voices: "Person 2" becomes the name; for the one unnumbered other side of a call "Them", the
// one invited name and the words for "the other person", in a room meeting the owner "Someone";
// the voice marked as the person becomes "You"/"you", or the second-person word of the text's
// language, which `reader` helps decide. The text unchanged when the record names no voice. A
// given name is only ever inserted, never matched.
std::string apply(const MeetingRecord& record, std::string_view text, const TextLanguageReader& reader);

// A text made one line and, past `limit` characters, cut at its last blank, trimmed of
// punctuation and blanks and ended with "…".
std::string excerpt(std::string_view text, size_t limit);

}  // namespace corvane::MeetingNaming
