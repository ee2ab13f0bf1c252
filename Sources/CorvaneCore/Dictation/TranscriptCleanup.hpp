#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OnDeviceModel/ModelAvailability.hpp"

namespace corvane {

// The tidy-up's rules: its instructions and prompt, which transcripts are worth it, and the checks
// a model's answer must pass before it is typed in place of the words as said.
namespace TranscriptCleanup {

inline constexpr size_t minimumWordCount = 5;

// Used while the person has saved no instructions of their own.
std::string_view defaultInstructions();

// "<transcript>\n…\n</transcript>".
std::string prompt(std::string_view transcript);
bool isWorthCleaning(std::string_view transcript);
// The answer's token limit: 64 up to 127 characters, else half the character count.
int responseBudget(std::string_view transcript);

// The answer without echoed tags, spaces tidied, and without an outer pair of quotation marks
// unless the dictation itself began with one.
std::string sanitized(std::string_view answer, bool rawBeganQuoted);
// Folded without locale, split at everything but letters and digits; repeats kept.
std::vector<std::string> words(std::string_view text);
// The sanitized answer when it is not empty, not much longer than the dictation, and adds few words
// the person did not say; none otherwise.
std::optional<std::string> vetted(std::string_view raw, std::string_view cleaned);
bool beginsQuoted(std::string_view text);

// What the settings page says when the model cannot tidy; none for the other cases.
std::optional<std::string> noModelLine(const ModelAvailability& availability);

}  // namespace TranscriptCleanup

}  // namespace corvane
