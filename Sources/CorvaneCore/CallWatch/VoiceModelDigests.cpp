/*
 * Splits a text at separators and accepts it only when it yields exactly six words of 64
 * hexadecimal digits, returned in lower case in the order read.
 */
#include "CallWatch/VoiceModelDigests.hpp"

#include <cctype>

namespace corvane {

namespace {

bool isHex(std::string_view text) {
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool isSeparator(char c) { return c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c)); }

}  // namespace

std::optional<std::array<std::string, 6>> VoiceModelDigests::parse(std::string_view text) {
    std::array<std::string, 6> digests;
    size_t count = 0;
    size_t at = 0;
    while (at < text.size()) {
        if (isSeparator(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        std::string_view word = text.substr(at, end - at);
        // The count is tested before the store below, so a seventh word ends the parse instead of
        // writing past the array.
        if (count == digests.size() || word.size() != 64 || !isHex(word)) return std::nullopt;
        std::string lower(word);
        for (char& d : lower) d = static_cast<char>(std::tolower(static_cast<unsigned char>(d)));
        digests[count++] = std::move(lower);
        at = end;
    }
    // Fewer than six words, as in an empty text, give nothing.
    if (count != digests.size()) return std::nullopt;
    return digests;
}

}  // namespace corvane
