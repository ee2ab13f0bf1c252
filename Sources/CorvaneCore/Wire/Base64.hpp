#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks). The wire and the chained
// status-line command both carry bytes this way, so both ends use this one implementation.
class Base64 final {
public:
    static std::string encode(std::string_view bytes);
    // The bytes, or nullopt for anything that is not valid standard Base64: a length that is not a
    // multiple of four, a character outside the alphabet (white space included), or padding
    // anywhere but in the last two places. The empty text decodes to no bytes.
    static std::optional<std::string> decode(std::string_view text);

    Base64() = delete;
};

}  // namespace corvane
