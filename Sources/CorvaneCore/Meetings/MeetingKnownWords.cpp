/*
 * Keeps a list of words free of blanks and repeats, where two words are the same when their keys
 * are equal. adding sends its result through tidied, and removing compares by the same key, so any
 * spelling of a word finds it.
 */
#include "Meetings/MeetingKnownWords.hpp"

#include <set>

#include "Text/Text.hpp"

namespace corvane::MeetingKnownWords {

std::string key(std::string_view word) {
    std::string joined;
    // Joining the runs drops what stood between them, so "e-mail" and "email" are one word.
    for (const std::string& run : text::letterAndDigitRuns(text::folded(word))) joined += run;
    return joined;
}

std::vector<std::string> tidied(const std::vector<std::string>& words) {
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const std::string& word : words) {
        std::string single;
        for (const std::string& piece : text::whiteSpacePieces(word)) {
            if (!single.empty()) single += ' ';
            single += piece;
        }
        std::string wordKey = key(single);
        // The first spelling wins: after "Café", a later "CAFE" is dropped. A word of punctuation
        // alone has an empty key and goes too.
        if (wordKey.empty() || !seen.insert(std::move(wordKey)).second) continue;
        kept.push_back(std::move(single));
    }
    return kept;
}

std::vector<std::string> adding(std::string_view typed, const std::vector<std::string>& list) {
    std::vector<std::string> all = list;
    std::string piece;
    for (char c : typed) {
        // The separators are ASCII, so looking at single bytes never splits a UTF-8 character.
        if (c == ',' || c == ';' || c == '\n' || c == '\r') {
            all.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    // Text after the last separator is a word as well; empty pieces do no harm, since tidied drops
    // them.
    all.push_back(std::move(piece));
    std::vector<std::string> result = tidied(all);
    // The older words stand first, so when the list is full it is the new ones that fall off.
    if (result.size() > limit) result.resize(limit);
    return result;
}

std::vector<std::string> removing(std::string_view word, const std::vector<std::string>& list) {
    const std::string gone = key(word);
    std::vector<std::string> kept;
    for (const std::string& entry : list)
        if (key(entry) != gone) kept.push_back(entry);
    return kept;
}

}  // namespace corvane::MeetingKnownWords
