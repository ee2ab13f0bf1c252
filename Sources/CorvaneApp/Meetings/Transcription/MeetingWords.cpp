/*
 * Cleans one transcribed line by tidying it, dropping back-to-back repeats and rejecting known
 * filler phrases, in that order, so a stutter of fillers is caught too.
 */
#include "CorvaneApp/Meetings/Transcription/MeetingWords.hpp"

#include <array>
#include <sstream>
#include <vector>

#include "Text/Text.hpp"

namespace corvane::MeetingWords {

namespace {
// What decoders hear in silence or noise and say instead of nothing.
constexpr std::array<std::string_view, 8> kInvented{
    "thanks for watching", "thank you for watching", "subtitles by the amara.org community", "uh", "um", "hmm", "mm",
    "[blank_audio]",
};
std::string folded(std::string_view word) {
    std::string lower = text::lowercased(word);
    while (!lower.empty() && (lower.back() == '.' || lower.back() == ',' || lower.back() == '!' || lower.back() == '?'))
        lower.pop_back();
    return lower;
}
}  // namespace

std::optional<std::string> kept(std::string_view raw, std::string_view) {
    const auto tidy = text::tidy(raw);
    if (tidy.empty()) return std::nullopt;
    std::vector<std::string> words;
    std::istringstream in(tidy);
    // Words compare without case or end punctuation, and the first spelling stays: "No, no. way"
    // gives "No, way". A word of punctuation alone folds to nothing and is kept even when
    // repeated.
    for (std::string word; in >> word;)
        if (words.empty() || folded(words.back()) != folded(word) || folded(word).empty()) words.push_back(word);
    std::string joined;
    for (const auto& word : words) joined += (joined.empty() ? "" : " ") + word;
    // "Um, um." has become "Um," by now and folds to "um", so it is dropped.
    const auto key = folded(joined);
    for (auto phrase : kInvented)
        if (key == phrase) return std::nullopt;
    return text::capitalizedFirst(joined);
}

}  // namespace corvane::MeetingWords
