#pragma once

#include <map>
#include <string>

#include "Platform/TextLanguage/TextLanguage.hpp"

namespace corvane::test {

// A recogniser that answers what it was told for each text, and nothing (undetermined) for any
// other. Constrained to some languages, it answers the likeliest told hypothesis among them, as
// the real one does.
class FakeTextLanguage final : public TextLanguage {
public:
    void answer(const std::string& text, std::vector<Hypothesis> hypotheses) { answers_[text] = std::move(hypotheses); }

    std::vector<Hypothesis> hypotheses(std::string_view text,
                                       const std::vector<std::string>& among = {}) const override;

    // The language lists the rules asked among, in order of asking.
    mutable std::vector<std::vector<std::string>> asked;

private:
    std::map<std::string, std::vector<Hypothesis>, std::less<>> answers_;
};

}  // namespace corvane::test
