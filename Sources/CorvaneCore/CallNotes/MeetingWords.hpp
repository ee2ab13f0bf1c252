#pragma once

#include <unicode/locid.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The gate every heard line passes before it enters a transcript: invented closing lines and
// subtitle credits go, stammered repeats collapse and sentence starts get their capital.
namespace corvane::MeetingWords {

inline constexpr size_t repeatsToCollapse = 3;
inline constexpr size_t longestRepeat = 4;
inline constexpr size_t longestCredit = 10;

// The text to keep for a line heard in `locale`, or nothing when the line is dropped.
std::optional<std::string> kept(std::string_view text, const icu::Locale& locale);

// Folded without case and accents, split at everything that is not a letter, mark or number.
std::vector<std::string> words(std::string_view text);
// Pieces closed after ".", "!" or "?" at the end or before white space; not trimmed.
std::vector<std::string> sentences(std::string_view text);
// Whether one sentence's words are a subtitle credit.
bool isCredit(const std::vector<std::string>& words);
// Whether every sentence is a stock closing line or a credit.
bool isInvented(std::string_view text);
// The run of characters that are neither letters nor numbers at the end of a token.
std::string trail(std::string_view token);
// A phrase of up to four tokens said three times or more running, said once.
std::string collapsingRepeats(std::string_view text);
// Whether an uppercase character lies from `from` to the next white space.
bool hasCapital(const std::vector<std::string>& characters, size_t from);
// Whether the character at `at` ends a sentence ("5." and "e.g." and "etc." do not).
bool endsSentence(const std::vector<std::string>& characters, size_t at);
// Sentence starts capitalised with the locale's case rules; scripts without case unchanged.
std::string capitalised(std::string_view text, const icu::Locale& locale);

const std::vector<std::string>& stockPhrases();

}  // namespace corvane::MeetingWords
