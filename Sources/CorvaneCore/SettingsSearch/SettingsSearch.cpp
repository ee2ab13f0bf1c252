/*
 * Scores how well one setting matches a search query. The query and the setting's texts are split
 * into folded words by the same function, so they compare as plain strings. Each query word then
 * goes down the places from title to row texts, stops at the first that matches, and adds its
 * points to the total.
 */
#include "SettingsSearch/SettingsSearch.hpp"

#include <algorithm>

#include "Text/Text.hpp"

namespace corvane::SettingsSearch {

namespace {

bool beginsWith(const std::string& word, const std::string& prefix) {
    return word.size() >= prefix.size() && word.compare(0, prefix.size(), prefix) == 0;
}

// Points for one query word against one list: `prefixPoints` when a word of the list begins with
// it, one more when some word of the list (not necessarily that one) equals it.
std::optional<int> tier(const std::string& query, const std::vector<std::string>& list, int prefixPoints) {
    bool begins = std::any_of(list.begin(), list.end(), [&](const std::string& w) { return beginsWith(w, query); });
    if (!begins) return std::nullopt;
    bool equal = std::find(list.begin(), list.end(), query) != list.end();
    return prefixPoints + (equal ? 1 : 0);
}

}  // namespace

std::vector<std::string> words(std::string_view text) { return text::foldedWords(text); }

// For the query "dark mo" and the title "Dark mode", "dark" equals the first title word and earns
// 9, "mo" begins "mode" and earns 6, so the score is 15.
std::optional<int> score(std::string_view query, std::string_view title, const std::vector<std::string>& keywords,
                         std::string_view page, const std::vector<std::string>& rowTexts) {
    std::vector<std::string> queryWords = words(query);
    // A query with no words, such as one of punctuation only, gives no result and not a score of
    // 0.
    if (queryWords.empty()) return std::nullopt;
    std::vector<std::string> titleWords = words(title);
    std::vector<std::string> keywordWords;
    for (const auto& keyword : keywords)
        for (auto& word : words(keyword)) keywordWords.push_back(std::move(word));
    std::vector<std::string> pageWords = words(page);
    std::vector<std::string> rowWords;
    for (const auto& text : rowTexts)
        for (auto& word : words(text)) rowWords.push_back(std::move(word));

    int total = 0;
    for (const auto& word : queryWords) {
        // Must run before the general title test, which would also match the first word but pay
        // only 6 or 7.
        if (!titleWords.empty() && beginsWith(titleWords.front(), word)) {
            total += titleWords.front() == word ? 9 : 8;
            continue;
        }
        if (auto points = tier(word, titleWords, 6)) {
            total += *points;
            continue;
        }
        if (auto points = tier(word, keywordWords, 4)) {
            total += *points;
            continue;
        }
        if (auto points = tier(word, pageWords, 2)) {
            total += *points;
            continue;
        }
        // Row texts pay a flat point, with no extra for an equal word.
        if (std::any_of(rowWords.begin(), rowWords.end(), [&](const std::string& w) { return beginsWith(w, word); })) {
            total += 1;
            continue;
        }
        // One unmatched word rejects the setting, whatever the earlier words earned.
        return std::nullopt;
    }
    return total;
}

}  // namespace corvane::SettingsSearch
