#pragma once

#include <string>
#include <string_view>

// The text work the clipboard rules share: digests, canonical composition and search folding.
namespace corvane::clipboard {

// The lower-case hexadecimal SHA-256 of the bytes.
std::string sha256Hex(std::string_view bytes);

// Unicode Normalization Form C (canonical composition); the text unchanged when ICU refuses it.
std::string nfc(std::string_view text);

// The form a search compares: decomposed (NFD), nonspacing marks removed, case-folded; so "É" and
// "e" fold alike.
std::string searchFolded(std::string_view text);

}  // namespace corvane::clipboard
