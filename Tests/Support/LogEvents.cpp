#include "Support/LogEvents.hpp"

namespace corvane::test {

std::optional<std::vector<std::string>> placesOf(std::string_view text, std::string_view line) {
    if (!matchesEventText(text, line)) return std::nullopt;
    std::vector<std::string_view> words;
    for (std::size_t at = 0;;) {
        const std::size_t place = text.find(anyDetail, at);
        words.push_back(text.substr(at, place == std::string_view::npos ? std::string_view::npos : place - at));
        if (place == std::string_view::npos) break;
        at = place + anyDetail.size();
    }
    std::vector<std::string> places;
    if (words.size() == 1) return places;
    line.remove_prefix(words.front().size());
    line.remove_suffix(words.back().size());
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        const std::size_t found = line.find(words[i]);
        places.emplace_back(line.substr(0, found));
        line.remove_prefix(found + words[i].size());
    }
    places.emplace_back(line);
    return places;
}

}  // namespace corvane::test
