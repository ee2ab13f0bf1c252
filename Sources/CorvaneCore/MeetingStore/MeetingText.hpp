#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane::MeetingText {

// Splits at white space (line breaks included) and joins the runs with one blank.
std::string oneLine(std::string_view text);

// The most characters a voice's name keeps: every transcript line of that voice repeats it, so a
// pasted page as a name would make the transcript file its size times the number of turns.
inline constexpr size_t longestName = 100;
// A name as it is kept and shown: one line, at most `longestName` characters, no blank at the end
// of the cut.
std::string shortName(std::string_view name);

// The tidy of any text a model wrote: source citations such as "[S12]" or "(S3, S4)" go with the
// blanks before them, the text becomes one line, leading bullets and check boxes go.
std::string clean(std::string_view text);

// The comparison form of a text: lower-cased, every punctuation mark and symbol a space, split at
// white space and joined with single blanks.
std::string key(std::string_view text);

// A clean text as one list line: one closing full stop goes, an ellipsis of three stays.
std::string line(std::string_view text);

// Whether two texts say the same thing in other words: at least 60 % of the smaller set of
// meaningful words is shared.
bool sameThing(std::string_view a, std::string_view b);

// The folded runs of letters and numbers longer than three characters, and shorter ones holding a
// number.
std::set<std::string> meaningfulWords(std::string_view text);

// The meaningful words not in `leaving`, each cut to its first six characters.
std::set<std::string> stems(std::string_view text, const std::set<std::string>& leaving);

// Short capitalised words after the first that may be names or acronyms, folded.
std::set<std::string> shortNames(std::string_view text);

// Whether the text holds a question mark of any script (the Greek one equals the semicolon).
bool isQuestion(std::string_view text);

// Whether the text names something concrete: a number, an acronym, or a word of four letters or
// more that is not vague.
bool saysWhatAbout(std::string_view text);

// The question a text asks, cut after its last question mark, when it has three words or more and
// names something concrete.
std::optional<std::string> openQuestion(std::string_view text);

// Lowercase words without diacritics that say nothing concrete on their own.
const std::set<std::string>& vagueWords();

// Removes spaces (general category Zs and the tab) at both ends.
std::string trimmedSpaces(std::string_view text);

}  // namespace corvane::MeetingText
