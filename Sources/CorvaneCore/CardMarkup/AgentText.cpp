#include "CardMarkup/AgentText.hpp"

#include <unicode/utf8.h>

#include <cstdio>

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

}  // namespace corvane
