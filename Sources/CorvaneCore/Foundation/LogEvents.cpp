#include "Foundation/LogEvents.hpp"

#include <vector>

namespace corvane {

namespace {

constexpr std::string_view kPlace = "{}";

}  // namespace

std::string fillEventText(std::string_view text, std::initializer_list<std::string_view> details) {
    std::string line;
    line.reserve(text.size() + 32);
    auto detail = details.begin();
    for (std::size_t at = 0;;) {
        const std::size_t place = text.find(kPlace, at);
        if (place == std::string_view::npos || detail == details.end()) {
            line.append(text.substr(at));
            return line;
        }
        line.append(text.substr(at, place - at));
        line.append(*detail++);
        at = place + kPlace.size();
    }
}

bool matchesEventText(std::string_view text, std::string_view line) {
    // The words between the places, in order: the first must start the line and the last end it.
    std::vector<std::string_view> words;
    for (std::size_t at = 0;;) {
        const std::size_t place = text.find(kPlace, at);
        words.push_back(text.substr(at, place == std::string_view::npos ? std::string_view::npos : place - at));
        if (place == std::string_view::npos) break;
        at = place + kPlace.size();
    }
    if (words.size() == 1) return line == words.front();
    if (!line.starts_with(words.front())) return false;
    line.remove_prefix(words.front().size());
    if (!line.ends_with(words.back())) return false;
    line.remove_suffix(words.back().size());
    // A place matches any text, so the middle words match greedily from the left: the earliest
    // position of each leaves the most room for those after it.
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        const std::size_t found = line.find(words[i]);
        if (found == std::string_view::npos) return false;
        line.remove_prefix(found + words[i].size());
    }
    return true;
}

}  // namespace corvane
