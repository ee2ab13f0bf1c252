#pragma once

#include <string>
#include <string_view>

// The text work the clipboard rules share: digests and canonical composition (searches fold with
// text::folded).
namespace corvane::clipboard {

// The lower-case hexadecimal SHA-256 of the bytes.
std::string sha256Hex(std::string_view bytes);

// Unicode Normalization Form C (canonical composition); the text unchanged when ICU refuses it.
std::string nfc(std::string_view text);

}  // namespace corvane::clipboard
