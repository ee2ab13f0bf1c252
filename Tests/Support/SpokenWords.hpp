#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace corvane::test {

// The words of a text as a recogniser's output is compared with what was said: letters and
// apostrophes, lower-cased; everything else parts them.
std::vector<std::string> spokenWords(const std::string& text);
// How many words of `a` stand in `b` in the same order (the longest common subsequence).
std::size_t commonInOrder(const std::vector<std::string>& a, const std::vector<std::string>& b);
// Word errors (substitutions, deletions, insertions) of `heard` against `said`, and the same per
// word said.
std::size_t wordErrors(const std::vector<std::string>& said, const std::vector<std::string>& heard);
double wordErrorRate(const std::vector<std::string>& said, const std::vector<std::string>& heard);

}  // namespace corvane::test
