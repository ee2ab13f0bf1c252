/*
 * Cuts policy text into lines, strips a line's comment and removes quotes, and also does the
 * reverse, choosing how an item must be written to read back unchanged. Scans that depend on
 * Unicode classes step by whole code points through next, while trimming and quoting compare
 * single ASCII bytes. Nothing is kept between calls, and the functions returning string_view point
 * into the caller's text, which must outlive the result.
 */
#include "Policy/PolicyText.hpp"

#include <unicode/utf8.h>

#include <cstdint>

#include "Text/Text.hpp"

namespace corvane::policytext {

namespace {

// The code point at `i` (advancing `i`); an ill-formed byte gives U+FFFD.
char32_t next(std::string_view text, size_t& i) {
    int32_t index = static_cast<int32_t>(i);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()), c);
    i = static_cast<size_t>(index);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

}  // namespace

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    size_t end = text.size();
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.substr(start, end - start);
}

std::string_view strippedComment(std::string_view line) {
    char openQuote = 0;
    bool previousIsWhiteSpace = false;
    size_t i = 0;
    while (i < line.size()) {
        size_t start = i;
        char32_t c = next(line, i);
        // Inside a stretch the other quote character and "#" are ordinary text. A doubled quote
        // closes the stretch and reopens it at once, so 'it''s # x' stays whole.
        if (openQuote) {
            if (c == static_cast<char32_t>(openQuote)) openQuote = 0;
        } else if (c == U'"' || c == U'\'') {
            openQuote = static_cast<char>(c);
        } else if (c == U'#' && (start == 0 || previousIsWhiteSpace)) {
            // The space before the mark stays: "a#b # c" gives "a#b ", so listItemText trims
            // afterwards.
            return line.substr(0, start);
        }
        previousIsWhiteSpace = text::isWhiteSpace(c);
    }
    return line;
}

std::string unquoted(std::string_view text) {
    // The length test comes first because front() needs a character, and a lone quote would
    // otherwise count as both ends.
    if (text.size() < 2 || (text.front() != '"' && text.front() != '\'') || text.back() != text.front())
        return std::string(text);
    std::string_view inner = text.substr(1, text.size() - 2);
    if (text.front() == '"') return std::string(inner);
    std::string result;
    result.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        result.push_back(inner[i]);
        // Skipping the second of each pair turns it''s into it's.
        if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
    }
    return result;
}

std::string listItemText(std::string_view item) {
    // Read back the way the parser reads an item line, so the plain form is kept only when it
    // survives comment stripping, trimming and unquoting unchanged.
    const std::string line = "  - " + std::string(item);
    const std::string_view content = trimmedSpacesAndTabs(strippedComment(line));
    // An empty item or "# x" leaves just "-", so the size test keeps substr(2) from throwing and
    // the item gets quoted.
    if (content.size() >= 2 && unquoted(trimmedSpacesAndTabs(content.substr(2))) == item &&
        item.find(": ") == std::string_view::npos && !item.starts_with('"') && !item.starts_with('\''))
        return std::string(item);
    std::string quoted = "'";
    for (char c : item) {
        quoted.push_back(c);
        if (c == '\'') quoted.push_back('\'');
    }
    quoted.push_back('\'');
    return quoted;
}

bool containsWhiteSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size())
        if (text::isWhiteSpace(next(text, i))) return true;
    return false;
}

bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    size_t lineStart = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        if (isLineBreak(next(text, i))) {
            result.push_back(text.substr(lineStart, start - lineStart));
            // i is already past the whole break, which can take up to three bytes in UTF-8.
            lineStart = i;
        }
    }
    result.push_back(text.substr(lineStart));
    return result;
}

}  // namespace corvane::policytext
