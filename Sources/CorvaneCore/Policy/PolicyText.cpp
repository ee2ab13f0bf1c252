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
        if (openQuote) {
            if (c == static_cast<char32_t>(openQuote)) openQuote = 0;
        } else if (c == U'"' || c == U'\'') {
            openQuote = static_cast<char>(c);
        } else if (c == U'#' && (start == 0 || previousIsWhiteSpace)) {
            return line.substr(0, start);
        }
        previousIsWhiteSpace = text::isWhiteSpace(c);
    }
    return line;
}

std::string_view unquoted(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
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
            lineStart = i;
        }
    }
    result.push_back(text.substr(lineStart));
    return result;
}

}  // namespace corvane::policytext
