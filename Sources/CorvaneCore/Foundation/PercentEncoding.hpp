#pragma once

#include <string>
#include <string_view>

namespace corvane {

// `text` with every "%XY" of two hexadecimal digits turned into its byte; a "%" not followed by two
// such digits stays as it is.
std::string percentDecoded(std::string_view text);

}  // namespace corvane
