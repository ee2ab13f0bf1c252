/*
 * Breaks UTF-8 text into code points so that its ends can be trimmed by Unicode class, then
 * encodes what is left. Both trims run through trimmedBy and differ only in the test they hand it.
 * The character tests answer from ICU's properties and hold no state; the list mark's pattern is
 * built once, on first use.
 */
#include "CallNotes/NotesTextTrim.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Text/Text.hpp"

namespace corvane::notestext {
namespace {
namespace trim {

bool isWhite(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

// A no-break space is a space separator and goes; a line feed is a control character and stays.
bool isHorizontal(char32_t c) { return c == '\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

// The second loop stops at `begin`, so text made up wholly of trimmed characters gives an empty
// string. Broken bytes in the kept part come back as U+FFFD, since the result is encoded anew.
template <typename Predicate>
std::string trimmedBy(std::string_view text, Predicate isTrimmed) {
    auto points = codePoints(text);
    size_t begin = 0;
    size_t end = points.size();
    while (begin < end && isTrimmed(points[begin])) ++begin;
    while (end > begin && isTrimmed(points[end - 1])) --end;
    return utf8(std::vector<char32_t>(points.begin() + static_cast<std::ptrdiff_t>(begin),
                                      points.begin() + static_cast<std::ptrdiff_t>(end)));
}

}  // namespace trim
}  // namespace

std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> points;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        // Moves `at` on even over a malformed sequence, so the loop ends, and reports such a
        // sequence as a negative value.
        U8_NEXT(bytes, at, length, c);
        points.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
    }
    return points;
}

std::string utf8(const std::vector<char32_t>& points) {
    std::string out;
    for (auto c : points) {
        uint8_t buffer[4];
        int32_t at = 0;
        UBool error = false;
        U8_APPEND(buffer, at, 4, static_cast<UChar32>(c), error);
        // A surrogate or a value above 0x10FFFF sets the error and is left out of the result.
        if (!error) out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(at));
    }
    return out;
}

bool isLetterOrNumber(char32_t c) {
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
    return (mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Titlecase letters such as U+01C5 count too; u_isupper alone says no to them.
bool isUpperLetter(char32_t c) { return u_isupper(static_cast<UChar32>(c)) || u_istitle(static_cast<UChar32>(c)); }

bool isLowerLetter(char32_t c) { return u_islower(static_cast<UChar32>(c)); }

bool isPunctuation(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK) != 0; }

std::string trimmed(std::string_view text, bool punctuation) {
    return trim::trimmedBy(text, [&](char32_t c) { return trim::isWhite(c) || (punctuation && isPunctuation(c)); });
}

std::string trimmedHorizontal(std::string_view text) { return trim::trimmedBy(text, trim::isHorizontal); }

std::string folded(std::string_view text) { return text::folded(text); }

const Regex& listMark() {
    // The blank after the mark is required: "2) Call" matches, "-5" and "#tag" do not. Nor does
    // "100. ", as a number has at most two digits.
    static const Regex regex = *Regex::make(R"(^\s*(?:[-•*]|\d{1,2}[.)]|#{1,6})\s+)");
    return regex;
}

}  // namespace corvane::notestext
