#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF). JSON and TOML text must be UTF-8, so writers check before they write.
bool isValidUTF8(std::string_view bytes);

// The bytes as UTF-8 text, each ill-formed sequence replaced by U+FFFD.
std::string repairingUTF8(std::string_view bytes);

}  // namespace corvane
