#pragma once

#include <unicode/uversion.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

U_NAMESPACE_BEGIN
class Locale;
U_NAMESPACE_END

namespace corvane::text {

// Splits at every Unicode White_Space character (line breaks included), drops the empty pieces
// and joins the rest with one space.
std::string tidy(std::string_view text);

// Removes White_Space characters at both ends.
std::string trimmed(std::string_view text);

bool isWhiteSpace(char32_t c);

// Length in user-perceived characters (extended grapheme clusters).
size_t length(std::string_view text);
// The first `count` user-perceived characters.
std::string prefix(std::string_view text, size_t count);
// The last `count` user-perceived characters.
std::string suffix(std::string_view text, size_t count);
// The text itself when it has at most `limit` characters; else its first `limit - 1` characters
// followed by "…", so that the result has exactly `limit` characters.
std::string truncated(std::string_view text, size_t limit);
// The user-perceived characters, each as its UTF-8 bytes.
std::vector<std::string> characters(std::string_view text);

// Full Unicode case mapping, independent of the process locale.
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);
// First character upper-cased, the rest kept.
std::string capitalizedFirst(std::string_view text);
// The same with the case rules of `locale` (Turkish "i" becomes "İ"); the first character in
// title case.
std::string uppercased(std::string_view text, const icu::Locale& locale);
std::string capitalizedFirst(std::string_view text, const icu::Locale& locale);

// The pieces between line feeds: a text without one is one line, and a final line feed leaves an
// empty last line.
std::vector<std::string_view> lines(std::string_view text);

// The words of a text as searches and comparisons take them: folded without case and without
// diacritics (every combining mark left out), composed again, and split at everything that is not
// a letter or a digit. "Can't stop Café" gives "can", "t", "stop", "cafe"; "Straße" gives "strasse".
std::vector<std::string> foldedWords(std::string_view text);

// The one locale-free fold for comparing texts: decomposed (NFD), nonspacing marks removed,
// case-folded and composed again (NFC); so "É" and "e" fold alike, and folded texts can be compared
// and kept in sets as they are. Searches and word comparisons share it.
std::string folded(std::string_view text);

// Canonically composed (NFC): two texts that differ only in how their accents are encoded become
// the same bytes, so they compare equal and fall into one set entry.
std::string nfc(std::string_view text);
bool canonicallyEqual(std::string_view a, std::string_view b);

// The number of words by Unicode word segmentation without tailoring: every segment whose rule
// status is not "none" (letters, numbers, ideographs, kana) counts once; blanks and punctuation do
// not count.
size_t wordCount(std::string_view text);

// Removes tabs and Unicode space separators (general category Zs) at both ends; line breaks stay.
std::string trimmedSpaces(std::string_view text);

// The pieces between White_Space characters (line breaks included), empty pieces dropped.
std::vector<std::string> whiteSpacePieces(std::string_view text);

// The runs of letters and digits (general categories L and N), in order; everything else splits.
std::vector<std::string> letterAndDigitRuns(std::string_view text);

// Whether a user-perceived character is one code point of general category P or with the Math
// property. A character of several code points is neither.
bool isPunctuationOrMath(std::string_view character);

inline constexpr std::string_view kEllipsis = "\u2026";

}  // namespace corvane::text
