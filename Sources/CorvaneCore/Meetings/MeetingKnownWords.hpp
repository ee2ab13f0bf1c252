#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The person's words to know: names and terms that call transcripts and notes spell their way,
// stored under "meetings.knownWords". The settings row and the call notes change the list only
// through these rules, so both keep one list by one rule.
namespace MeetingKnownWords {

inline constexpr std::string_view defaultsKey = "meetings.knownWords";
inline constexpr std::size_t limit = 200;

// The comparison key: folded for case and diacritics without a locale, letters and digits only;
// "Café", "cafe" and "CAFE!" share one.
std::string key(std::string_view word);

// Runs of white space made one space, none at either end; a word whose key is empty or was already
// seen is dropped; the order is otherwise kept.
std::vector<std::string> tidied(const std::vector<std::string>& words);

// The typed text split at commas, semicolons and line breaks, put after `list`, tidied, and cut to
// the first `limit` words.
std::vector<std::string> adding(std::string_view typed, const std::vector<std::string>& list);

// `list` without every word whose key is `word`'s key.
std::vector<std::string> removing(std::string_view word, const std::vector<std::string>& list);

}  // namespace MeetingKnownWords

}  // namespace corvane
