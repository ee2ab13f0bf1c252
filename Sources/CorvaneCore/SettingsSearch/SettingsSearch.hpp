#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::SettingsSearch {

// The words of a text, folded as text::foldedWords folds them: capitals and their small letters,
// and letters with and without their accents, become the same letter (no locale involved); the
// text is split at every character that is not a letter or a digit. Order and repeats stay.
std::vector<std::string> words(std::string_view text);

// How well one setting answers a query, or nothing when some word of the query matches nowhere.
// Each query word earns the points of the first place it begins a word of: the title's first word
// (9 when equal, else 8), any title word (7 when some title word equals it, else 6), any keyword
// (5 / 4), the page title (3 / 2), and last the texts the setting's row shows besides its title
// (the labels of its switches, its notes and values: 1). A word found only on the row still finds
// the setting, below every setting that names it in its title or keywords.
std::optional<int> score(std::string_view query, std::string_view title, const std::vector<std::string>& keywords,
                         std::string_view page, const std::vector<std::string>& rowTexts = {});

}  // namespace corvane::SettingsSearch
