#pragma once

#include <cstddef>
#include <string_view>

namespace corvane {

// The deepest nesting of arrays and objects any outside JSON may have. Real tool inputs, replies
// and settings stay far below it; a value nested far deeper would overflow a thread's stack in
// the first recursive copy or comparison of it.
inline constexpr size_t kJsonNestingLimit = 512;

// Whether the text's arrays and objects nest no deeper than `limit` (brackets inside strings do
// not count). A cheap scan for text that is handed on without being parsed; parseJson and
// parseOutsideJson check the depth while they read.
bool jsonNestingWithin(std::string_view text, size_t limit = kJsonNestingLimit);

}  // namespace corvane
