/*
 * Looks the exact text up among the told answers, then narrows a copy of them to the requested
 * languages.
 */
#include "Support/Fakes/TextLanguage/FakeTextLanguage.hpp"

#include <algorithm>

namespace corvane::test {

std::vector<TextLanguage::Hypothesis> FakeTextLanguage::hypotheses(std::string_view text,
                                                                   const std::vector<std::string>& among) const {
    asked.push_back(among);
    auto found = answers_.find(text);
    if (found == answers_.end()) return {};
    auto out = found->second;
    // Unconstrained, every told hypothesis comes back in the order told.
    if (among.empty()) return out;
    std::erase_if(out, [&](const Hypothesis& h) {
        return std::find(among.begin(), among.end(), languageSubtag(h.first)) == among.end();
    });
    // The sort is stable, so of two equal scores the one told first wins.
    std::stable_sort(out.begin(), out.end(),
                     [](const Hypothesis& a, const Hypothesis& b) { return a.second > b.second; });
    if (out.size() > 1) out.resize(1);
    return out;
}

}  // namespace corvane::test
