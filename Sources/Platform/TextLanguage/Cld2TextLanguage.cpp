/*
 * Runs CLD2 over a text and turns its three result slots into a short list of language tags with
 * shares. The caller's codes go in as a hint and also filter the result afterwards, since a hint
 * only biases CLD2. Slots that end up with the same tag are added together before sorting.
 */
#include "Cld2TextLanguage.hpp"

#include <algorithm>
#include <climits>
// CLD2's header uses the C standard library's names without including them.
#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <cstdio>

namespace corvane {

namespace {

// CLD2 names traditional Chinese "zh-Hant"; a language code reads "zh" for both scripts.
std::string tagOf(CLD2::Language language) {
    std::string tag = CLD2::LanguageCode(language);
    if (tag == "zh-Hant") return "zh";
    return tag;
}

}  // namespace

std::vector<TextLanguage::Hypothesis> Cld2TextLanguage::hypotheses(std::string_view text,
                                                                   const std::vector<std::string>& among) const {
    // CLD2 takes the length as an int, so a longer text is refused instead of being cut by the
    // cast.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return {};
    std::string hint;
    for (const auto& code : among) {
        if (code.empty()) continue;
        hint += (hint.empty() ? "" : ",") + code;
    }
    // Holds a bare pointer into `hint`, which therefore has to stay alive and unchanged until the
    // call below.
    CLD2::CLDHints hints{hint.empty() ? nullptr : hint.c_str(), nullptr, CLD2::UNKNOWN_ENCODING,
                         CLD2::UNKNOWN_LANGUAGE};
    CLD2::Language languages[3];
    int percents[3] = {0, 0, 0};
    double scores[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
    CLD2::ExtDetectLanguageSummary(text.data(), static_cast<int>(text.size()), true, &hints, 0, languages, percents,
                                   scores, nullptr, &textBytes, &reliable);
    if (!reliable) return {};

    std::vector<Hypothesis> out;
    for (int i = 0; i < 3; ++i) {
        if (languages[i] == CLD2::UNKNOWN_LANGUAGE || languages[i] == CLD2::TG_UNKNOWN_LANGUAGE || percents[i] <= 0)
            continue;
        auto tag = tagOf(languages[i]);
        // Only the tag is reduced to its subtag, so `among` has to hold bare lower-case codes:
        // "pt" matches, "pt-BR" does not.
        if (!among.empty() && std::find(among.begin(), among.end(), languageSubtag(tag)) == among.end()) continue;
        auto same = std::find_if(out.begin(), out.end(), [&](const Hypothesis& h) { return h.first == tag; });
        // With zh at 50 percent and zh-Hant at 30, both become "zh" and give one entry of 0.8.
        if (same != out.end())
            same->second += percents[i] / 100.0;
        else
            out.emplace_back(tag, percents[i] / 100.0);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Hypothesis& a, const Hypothesis& b) { return a.second > b.second; });
    // Among given languages the answer is the one likeliest language inside them.
    if (!among.empty() && out.size() > 1) out.resize(1);
    if (out.size() > mostHypotheses) out.resize(mostHypotheses);
    return out;
}

}  // namespace corvane
