/*
 * Turns raw text into a form to show or a form to compare, reading UTF-8 code points where ICU has
 * to judge a character. Both clean and shortName bring the text to one line through text::tidy
 * first, then cut from it and trim again, because a cut can leave a blank at an end. The
 * comparison form goes its own way: key lowers the text and rebuilds it in one pass. Calls share
 * nothing but the compiled citation pattern.
 */
#include "MeetingStore/MeetingText.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Text/Regex.hpp"
#include "Text/Text.hpp"

namespace corvane::MeetingText {
namespace {

bool isSpace(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

bool isSpaceOrLineBreak(UChar32 c) {
    auto type = u_charType(c);
    return c == '\t' || type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
           (c >= 0x0A && c <= 0x0D) || c == 0x85;
}

template <typename Predicate>
std::string trimmedBy(std::string_view text, Predicate isTrimmed) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    // Broken UTF-8 decodes to a negative value, which neither predicate takes for a space, so
    // trimming stops there. With a text of blanks only, start reaches length and the second loop
    // never runs.
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!isTrimmed(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, 0, previous, c);
        if (!isTrimmed(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// The blanks before the bracket are part of the match, so "Agreed [S3, 4]." becomes "Agreed.";
// numbers after the first may lack the S.
const Regex& citation() {
    static const Regex regex = *Regex::make("\\s*[\\[(]\\s*[Ss]\\d+(\\s*[,;\u2013-]\\s*[Ss]?\\d+)*\\s*[\\])]");
    return regex;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string oneLine(std::string_view text) { return text::tidy(text); }

std::string trimmedSpaces(std::string_view text) { return trimmedBy(text, isSpace); }

std::string shortName(std::string_view name) {
    const std::string whole = oneLine(name);
    if (whole.size() <= longestName) return whole;  // no more bytes than characters wanted
    return trimmedSpaces(text::prefix(whole, longestName));
}

std::string clean(std::string_view text) {
    auto replaced = citation().replaceAll(text, "");
    std::string result = oneLine(replaced.text);
    // Stacked bullets go one by one. Check boxes come after them, so "- [ ] Book room" ends as
    // "Book room".
    for (;;) {
        if (startsWith(result, "-") || startsWith(result, "*")) {
            result = trimmedSpaces(std::string_view(result).substr(1));
        } else if (startsWith(result, "\u2022")) {
            // The bullet is three bytes long in UTF-8.
            result = trimmedSpaces(std::string_view(result).substr(3));
        } else {
            break;
        }
    }
    for (std::string_view box : {"[ ] ", "[x] ", "[X] "})
        if (startsWith(result, box)) result.erase(0, box.size());
    return trimmedBy(result, isSpaceOrLineBreak);
}

}  // namespace corvane::MeetingText

namespace corvane::MeetingText {

std::string key(std::string_view given) {
    // Full lowercase mapping first: one code point may lower to several.
    const std::string lowered = text::lowercased(given);
    const std::string_view text = lowered;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    int32_t at = 0;
    while (at < length) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // U+FFFD is itself a symbol, so broken bytes part words as a blank does.
        if (c < 0) c = 0xFFFD;
        const auto category = U_GET_GC_MASK(c);
        const bool blank = (category & (U_GC_P_MASK | U_GC_S_MASK)) != 0 || u_isUWhiteSpace(c);
        if (blank) {
            // The blank is only noted here and written before the next kept character, so neither
            // end gets one: "Q3 - Plan!" gives "q3 plan".
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out.push_back(' ');
        pendingSpace = false;
        char buffer[4];
        int32_t written = 0;
        U8_APPEND_UNSAFE(buffer, written, c);
        out.append(buffer, static_cast<size_t>(written));
    }
    return out;
}

}  // namespace corvane::MeetingText
