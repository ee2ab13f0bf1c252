#pragma once

#include <string>

namespace corvane::test {

// Whether a line of the island's trace has its form: the seconds right-aligned with two decimals,
// two blanks, then the text ("^ *[0-9]+\.[0-9]{2}  \S").
bool isTraceLine(const std::string& line);

}  // namespace corvane::test
