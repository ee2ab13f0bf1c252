#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Text/Regex.hpp"

// Small text steps the notes rules share when they read what a model wrote: trimming by kind of
// character and walking a text by code points.
namespace corvane::notestext {

// Removes white space (line breaks included) at both ends, and punctuation too when asked.
std::string trimmed(std::string_view text, bool punctuation);
// Removes tabs and space separators at both ends; line breaks stay.
std::string trimmedHorizontal(std::string_view text);
// The code points of a UTF-8 text; a broken byte reads as U+FFFD.
std::vector<char32_t> codePoints(std::string_view text);
std::string utf8(const std::vector<char32_t>& points);
bool isLetterOrNumber(char32_t c);
bool isUpperLetter(char32_t c);
bool isLowerLetter(char32_t c);
bool isPunctuation(char32_t c);
// The text folded for case and diacritics, with no locale.
std::string folded(std::string_view text);
// The mark a model puts before a line of a list: a bullet, a number ("2." or "2)") or a heading's
// hashes, with the blanks around it.
const Regex& listMark();

}  // namespace corvane::notestext
