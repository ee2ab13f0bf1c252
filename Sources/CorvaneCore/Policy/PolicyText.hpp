#pragma once

#include <string>
#include <string_view>
#include <vector>

// The small text rules that the policy file's parser and its text-preserving edits share, so that
// both read a line the same way.
namespace corvane::policytext {

// Removes spaces and tabs (only those) at both ends.
std::string_view trimmedSpacesAndTabs(std::string_view text);

// The line without its comment: a "#" outside a quoted stretch begins a comment when it is the
// first character or follows a white-space character. A double or single quote opens a stretch
// that runs to the next occurrence of the same character (no escapes; an unclosed quote runs to
// the end of the line).
std::string_view strippedComment(std::string_view line);

// A text of at least two characters that begins and ends with the same quote character loses
// those two, and inside single quotes a doubled quote ('') stands for one; any other text is
// returned unchanged.
std::string unquoted(std::string_view text);

// The text to write after "- " for a list item holding `item`: the item itself when reading the
// line back gives exactly that text, else the item in single quotes with every single quote
// inside doubled (for comment marks, spaces at the ends, a leading quote, ": " and the like).
std::string listItemText(std::string_view item);

// Whether the text holds a Unicode white-space character.
bool containsWhiteSpace(std::string_view text);

// Whether the code point ends a line: LF, VT, FF, CR, U+0085, U+2028, U+2029.
bool isLineBreak(char32_t c);

// Cuts the text into lines at every line-break character; each one ends one line, so CR LF ends
// two. The piece after the last break is a line too (empty when the text ends with a break).
std::vector<std::string_view> lines(std::string_view text);

}  // namespace corvane::policytext
