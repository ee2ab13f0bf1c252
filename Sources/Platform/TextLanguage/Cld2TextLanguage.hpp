#pragma once

#include "TextLanguage.hpp"

namespace corvane {

// The recogniser on CLD2. It names at most three languages, the share of the text each covers
// standing for its probability; a reading CLD2 itself calls unreliable is no answer. Constrained to
// some languages, it passes them as the content-language hint and answers only the likeliest
// language among them. Stateless: one reader may be shared by every thread.
class Cld2TextLanguage final : public TextLanguage {
public:
    std::vector<Hypothesis> hypotheses(std::string_view text,
                                       const std::vector<std::string>& among = {}) const override;
};

}  // namespace corvane
