#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/MeetingRecord.hpp"

// Carries out the person's answer about a word the notes list as possibly misheard: the spelling
// to use, the forms it was heard as, whether to write it into the call, and the spelling the page
// listed when the person typed another. Whole words only, ignoring case and accents.
namespace corvane::MeetingWordCheck {

// The heard forms, then `listed` when it is given and differs from `best`.
std::vector<std::string> forms(const std::vector<std::string>& heard, const std::optional<std::string>& listed,
                               std::string_view best);

// `text` with every whole-word occurrence of a form, ignoring case and accents, written as `best`.
// Where `best` itself already stands (in any capitals) it is kept: with the form "new york" and
// the answer "New York City", "in New York City" stays as it is.
std::string replace(const std::vector<std::string>& forms, std::string_view best, std::string_view text);

// Writes `best` in place of the forms into the record's transcript and second-language lines; the
// number of transcript lines changed (the second-language lines are not counted).
int64_t use(std::string_view best, const std::vector<std::string>& forms, MeetingRecord& record);

// The notes page after the answer: the answered word's line leaves "Check these words", the
// section goes once nothing is left in it, and with `use` the forms are replaced everywhere but in
// that section and the person's own notes.
std::string answer(std::string_view page, std::string_view best, const std::vector<std::string>& heard, bool use,
                   const std::optional<std::string>& listed);

// Whether a spelling may join the person's known words: it holds a letter and no number.
bool belongsInKnownWords(std::string_view spelling);

// Two spellings are the same when only case, accents, punctuation or spacing tell them apart.
bool same(std::string_view a, std::string_view b);

// Removes an emptied words section (its heading at `at` and the blank lines after it) from the
// page lines written so far; a section that still holds word lines or anything else stays.
void closeWords(std::vector<std::string>& lines, std::optional<size_t> at, int64_t left);

}  // namespace corvane::MeetingWordCheck
