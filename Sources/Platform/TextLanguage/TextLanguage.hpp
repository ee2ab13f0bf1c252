#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// What a text reads as: a language recogniser's hypotheses, each a language tag ("es", "zh-Hant")
// with a probability from 0 to 1, likeliest first. An undetermined text has none.
class TextLanguage {
public:
    using Hypothesis = std::pair<std::string, double>;
    static constexpr size_t mostHypotheses = 5;

    virtual ~TextLanguage() = default;

    // Up to `mostHypotheses` hypotheses for the whole text. With `among` (language codes such as
    // "en"; "zh" stands for both Chinese scripts) only languages among them are answered.
    virtual std::vector<Hypothesis> hypotheses(std::string_view text,
                                               const std::vector<std::string>& among = {}) const = 0;

    // The reader the call-language rules take: this recogniser's answers as plain values.
    std::function<std::vector<Hypothesis>(std::string_view, const std::vector<std::string>&)> reader() const;
};

// The language subtag of a tag, lower-cased ("zh" for "zh-Hant", "pt" for "pt_BR").
std::string languageSubtag(std::string_view tag);

}  // namespace corvane
