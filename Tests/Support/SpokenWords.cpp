/*
 * Scores recognised speech against what was said: spokenWords() turns both texts into word lists,
 * which the other functions compare by dynamic programming over a single row.
 */
#include "Support/SpokenWords.hpp"

#include <algorithm>
#include <cctype>

namespace corvane::test {

std::vector<std::string> spokenWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise never be pushed.
    for (char c : text + " ") {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u) || c == '\'') {
            word += static_cast<char>(std::tolower(u));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

std::size_t commonInOrder(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> row(b.size() + 1, 0);
    for (const auto& x : a) {
        std::size_t diagonal = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const std::size_t above = row[j + 1];
            // diagonal holds the previous row's value at j, saved before it was overwritten; "the
            // red cat" against "the cat" gives 2.
            row[j + 1] = x == b[j] ? diagonal + 1 : std::max(row[j + 1], row[j]);
            diagonal = above;
        }
    }
    return row.back();
}

std::size_t wordErrors(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
    std::vector<std::size_t> row(heard.size() + 1);
    for (std::size_t j = 0; j <= heard.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= said.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= heard.size(); ++j) {
            const std::size_t above = row[j];
            // The three choices are a word left out, a word added, and a match or substitution.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (said[i - 1] == heard[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[heard.size()];
}

double wordErrorRate(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
    // said must not be empty. The rate can pass 1: "go" heard as "go now please" has 2 errors over
    // 1 word, so 2.0.
    return static_cast<double>(wordErrors(said, heard)) / static_cast<double>(said.size());
}

}  // namespace corvane::test
