/*
 * Builds the answers about a word to check and the texts of its buttons. A typed word goes through
 * typed() inside settle(), which makes it one clean line before it is compared with the listed
 * spelling. use() and leave() take the listed spelling as it is and differ only in the flag.
 */
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesWordRules.hpp"

#include "MeetingStore/MeetingPage.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane::CallNotesWordRules {

std::string heardText(const std::vector<std::string>& heard) {
    // With no forms heard, the result is just this opening with its trailing space.
    std::string out = "  " + std::string(MeetingPage::heardAs) + " ";
    for (size_t i = 0; i < heard.size(); ++i) {
        if (i > 0) out += ", ";
        out += "“" + heard[i] + "”";
    }
    return out;
}

CallNotesWordAnswer use(const std::string& best, const std::vector<std::string>& heard) {
    return {best, heard, true, std::nullopt};
}

CallNotesWordAnswer leave(const std::string& best, const std::vector<std::string>& heard) {
    return {best, heard, false, std::nullopt};
}

std::string typed(std::string_view text) {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass
        // the `c < 0x20` test and be dropped as control characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f') {
            line += ' ';
        } else if (c < 0x20 || c == 0x7F) {
            continue;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // A C1 control character (U+0080…U+009F); U+0085, the next line, breaks like a line feed.
            if (static_cast<unsigned char>(text[i + 1]) == 0x85) line += ' ';
            // Steps over the second byte, which would otherwise be copied alone and leave broken
            // UTF-8.
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            line += ' ';  // the line and paragraph separators
            i += 2;
        } else {
            // Other bytes, those of longer UTF-8 sequences included, are copied unchanged. So "a",
            // 0x01, a tab and "b" give "a b".
            line += static_cast<char>(c);
        }
    }
    // Trimmed last, so spaces made from line breaks at the ends go too, and input of nothing but
    // breaks comes out empty.
    return text::trimmed(line);
}

std::optional<CallNotesWordAnswer> settle(std::string_view typing, const std::string& best,
                                          const std::vector<std::string>& heard) {
    const std::string word = typed(typing);
    if (word.empty()) return std::nullopt;
    CallNotesWordAnswer answer{word, heard, true, std::nullopt};
    // `listed` stays empty when the person typed the listed spelling, which makes the answer equal
    // to that of use().
    if (word != best) answer.listed = best;
    return answer;
}

std::string useTitle(const std::string& best) { return l10n::tr("Use “%@”", {best}); }

std::string useHelp(const std::string& best) {
    return l10n::tr("Write “%@” everywhere it was heard, in the notes and the transcript", {best});
}

std::string typeHelp(const std::string& best) {
    return l10n::tr("Write the word yourself, when “%@” is wrong too", {best});
}

}  // namespace corvane::CallNotesWordRules
