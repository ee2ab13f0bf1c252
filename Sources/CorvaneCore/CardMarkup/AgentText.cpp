#include "CardMarkup/AgentText.hpp"

#include <unicode/utf8.h>

#include <cstdio>

#include "Text/Text.hpp"

namespace corvane {

namespace {

bool hidden(UChar32 c) {
    if (c == '\t' || c == '\n') return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string visibleAgentText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t index = 0;
    while (index < length) {
        const int32_t start = index;
        UChar32 c = 0;
        U8_NEXT(bytes, index, length, c);
        if (c < 0) {
            result += "\uFFFD";
        } else if (hidden(c)) {
            char escape[32];
            std::snprintf(escape, sizeof escape, "\u27E8U+%04X\u27E9", static_cast<unsigned>(c));
            result += escape;
        } else {
            result.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(index - start)));
        }
    }
    return result;
}

std::string shownAgentText(std::string_view text, size_t limit) {
    // The escapes are made before the cut, so that the result never has more than `limit`
    // characters and a second pass leaves it alone. A text of megabytes is never walked whole: the
    // cut is taken from a window of its first bytes, and only a window made of extraordinarily
    // long clusters needs the whole text.
    const size_t window = limit * 16;
    if (text.size() > window) {
        const std::string head = visibleAgentText(text.substr(0, window));
        if (text::length(head) > limit) return text::truncated(head, limit);
    }
    return text::truncated(visibleAgentText(text), limit);
}

}  // namespace corvane
