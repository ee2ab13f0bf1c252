#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// The language recogniser the call-language rules are handed (the platform's, or a scripted one in
// tests): for a text, up to five (language tag, probability) hypotheses, likeliest first, only
// among the given language codes when there are any; none when the text is undetermined.
using TextLanguageReader = std::function<std::vector<std::pair<std::string, double>>(
    std::string_view text, const std::vector<std::string>& among)>;

}  // namespace corvane
