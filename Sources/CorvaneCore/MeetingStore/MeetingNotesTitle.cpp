#include "MeetingStore/MeetingNotesTitle.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "MeetingStore/MeetingText.hpp"
#include "Text/Text.hpp"

namespace corvane::titletidy {
namespace {

constexpr std::array<std::string_view, 7> kTitleLabels{"title", "título", "titulo", "títol",
                                                       "titre", "titel",  "titolo"};
constexpr std::array<std::string_view, 12> kPlaceholders{"meeting",    "call",   "untitled", "no title",
                                                         "none",       "n/a",    "reunión",  "llamada",
                                                         "sin título", "reunió", "trucada",  "sense títol"};
// The two titles the notes' instructions give as examples: a small model copies one back when the
// meeting gives it nothing better, whole or run together ("Meeting about the kitchen tiles and
// delivery dates"), and that names some other meeting.
constexpr std::array<std::string_view, 2> kInstructionsExamples{"kitchen tiles and delivery dates",
                                                                "meeting about the kitchen"};
constexpr std::array<std::string_view, 12> kQuoteMarks{"\"",     "'",      "\u201C", "\u201D", "\u2018", "\u2019",
                                                       "\u00AB", "\u00BB", "\u300C", "\u300D", "*",      "_"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view text) {
    for (auto each : list)
        if (each == text) return true;
    return false;
}

template <size_t N>
bool holdsAny(const std::array<std::string_view, N>& list, std::string_view text) {
    for (auto each : list)
        if (text.find(each) != std::string_view::npos) return true;
    return false;
}

bool isLineBreak(std::string_view character) {
    for (std::string_view each : {"\n", "\r", "\v", "\f", "\r\n", "\u0085", "\u2028", "\u2029"})
        if (character == each) return true;
    return false;
}

bool isTrailingCut(std::string_view character) {
    for (std::string_view each : {",", ";", ":", "-", "\u2013", "\u2014"})
        if (character == each) return true;
    return text::trimmed(character).empty();
}

std::string join(const std::vector<std::string>& characters, size_t from, size_t to) {
    std::string result;
    for (size_t i = from; i < to; ++i) result += characters[i];
    return result;
}

// One pass of the tidy, without the check for a title that says nothing.
std::string tidied(const std::string& given) {
    // The first non-empty line.
    auto characters = text::characters(given);
    std::string first;
    size_t start = 0;
    for (size_t i = 0; i <= characters.size(); ++i) {
        if (i == characters.size() || isLineBreak(characters[i])) {
            if (i > start) {
                first = join(characters, start, i);
                break;
            }
            start = i + 1;
        }
    }
    std::string result = MeetingText::clean(first);

    if (auto colon = result.find(':'); colon != std::string::npos) {
        auto label = text::lowercased(MeetingText::trimmedSpaces(std::string_view(result).substr(0, colon)));
        if (contains(kTitleLabels, label))
            result = MeetingText::trimmedSpaces(std::string_view(result).substr(colon + 1));
    }

    characters = text::characters(result);
    size_t begin = 0;
    size_t end = characters.size();
    while (end > begin && (contains(kQuoteMarks, characters[end - 1]) || characters[end - 1] == "." ||
                           characters[end - 1] == "\u3002"))
        --end;
    while (begin < end && contains(kQuoteMarks, characters[begin])) ++begin;
    result = MeetingText::trimmedSpaces(join(characters, begin, end));

    characters = text::characters(result);
    if (characters.size() > MeetingNotes::titleLimit) {
        size_t cut = MeetingNotes::titleLimit;
        for (size_t i = MeetingNotes::titleLimit + 1; i-- > 0;) {
            if (characters[i] == " ") {
                cut = i;
                break;
            }
        }
        while (cut > 0 && isTrailingCut(characters[cut - 1])) --cut;
        result = join(characters, 0, cut);
    }
    return result;
}

}  // namespace
}  // namespace corvane::titletidy

namespace corvane {

std::optional<std::string> MeetingNotes::title(const std::optional<std::string>& given) {
    using namespace titletidy;
    if (!given) return std::nullopt;
    // A pass can uncover what an earlier step would have taken away ("Title: "[X] Plans"" loses
    // its label and quote marks, which bares the check box), so the tidy runs until nothing
    // changes: a stored title then reads back as itself. Passes only take away; the bound is a
    // guard.
    std::string result = tidied(*given);
    for (size_t pass = 0; pass <= result.size(); ++pass) {
        std::string again = tidied(result);
        if (again == result) break;
        result = std::move(again);
    }
    const auto lowered = text::lowercased(result);
    if (result.empty() || contains(kPlaceholders, lowered) || holdsAny(kInstructionsExamples, lowered))
        return std::nullopt;
    return result;
}

}  // namespace corvane
