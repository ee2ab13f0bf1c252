/*
 * Corrects the spelling of known words in a meeting's transcript, using words typed by the user
 * and names taken from calls and their events. Entries are stored under a key that ignores spacing
 * and punctuation, so a word the transcript split in two still finds its entry. Typed words are
 * entered before names and the first entry for a key stays. respell then runs each line through
 * respelled, which asks replacement about runs of neighbouring tokens.
 */
#include "CallNotes/MeetingKnownWords.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <set>

#include "CallNotes/NotesTextTrim.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace {
namespace knownrules {

// Marks are kept along with letters and numbers, so combining signs remain part of a word's key.
bool isKeyCharacter(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// Empty parts are kept: "a,,b" gives three, and an empty text gives one. adding relies on tidied
// to drop them.
std::vector<std::string> splitAt(std::string_view text, std::string_view separators) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= text.size()) {
        const auto stop = std::min(text.find_first_of(separators, from), text.size());
        parts.emplace_back(text.substr(from, stop - from));
        from = stop + 1;
    }
    return parts;
}

}  // namespace knownrules
}  // namespace

// Spaces are not key characters, so "data base" and "database" share a key. A text without
// letters, marks or numbers has an empty key, which callers treat as no word.
std::string MeetingKnownWords::key(std::string_view text) {
    std::vector<char32_t> kept;
    for (auto c : notestext::codePoints(notestext::folded(text)))
        if (knownrules::isKeyCharacter(c)) kept.push_back(c);
    return notestext::utf8(kept);
}

int64_t MeetingKnownWords::pieces(std::string_view text) {
    return static_cast<int64_t>(text::letterAndDigitRuns(text).size());
}

std::vector<std::string> MeetingKnownWords::tidied(const std::vector<std::string>& list) {
    std::vector<std::string> made;
    std::set<std::string> keys;
    for (const auto& entry : list) {
        auto tidy = text::tidy(entry);
        auto entryKey = key(tidy);
        // The first spelling of a key wins, and later ones are dropped.
        if (entryKey.empty() || !keys.insert(std::move(entryKey)).second) continue;
        made.push_back(std::move(tidy));
    }
    return made;
}

std::vector<std::string> MeetingKnownWords::adding(std::string_view text, const std::vector<std::string>& list) {
    auto joined = list;
    // New words go behind the existing ones, so an existing spelling survives a duplicate and the
    // cap cuts the newest words first.
    for (auto& part : knownrules::splitAt(text, ",;\n")) joined.push_back(std::move(part));
    auto made = tidied(joined);
    if (made.size() > mostTyped) made.resize(mostTyped);
    return made;
}

std::vector<std::string> MeetingKnownWords::removing(std::string_view word, const std::vector<std::string>& list) {
    const auto gone = key(word);
    std::vector<std::string> made;
    for (const auto& entry : list)
        if (key(entry) != gone) made.push_back(entry);
    return made;
}

void MeetingKnownWords::add(const std::string& spelling, bool typed) {
    auto entryKey = key(spelling);
    // Keeps an earlier entry, so a name cannot replace a typed word or clear its typed flag.
    if (entryKey.empty() || entries.contains(entryKey)) return;
    entries.emplace(std::move(entryKey), Entry{spelling, pieces(spelling), typed});
    spellings.push_back(spelling);
}

MeetingKnownWords::MeetingKnownWords(const std::vector<std::string>& typed, const std::vector<std::string>& names) {
    const auto words = tidied(typed);
    for (size_t i = 0; i < words.size() && i < mostTyped; ++i) add(words[i], true);
    size_t counted = 0;
    for (const auto& name : tidied(names)) {
        // Entries with an @ are skipped before counting, so they use up none of the places for
        // names.
        if (name.find('@') != std::string::npos) continue;
        if (counted >= mostNames) break;
        ++counted;
        // A name of two words gives three candidates: the whole and each part. Short keys are left
        // out, a test typed words do not face.
        std::vector<std::string> candidates{name};
        const auto parts = text::whiteSpacePieces(name);
        if (parts.size() >= 2) candidates.insert(candidates.end(), parts.begin(), parts.end());
        for (const auto& candidate : candidates)
            if (text::length(key(candidate)) >= shortestJoined) add(candidate, false);
    }
}

MeetingKnownWords MeetingKnownWords::forMeeting(const MeetingRecord& record, const std::vector<std::string>& typed,
                                                const std::vector<MeetingRecord>& earlier) {
    std::vector<std::string> names;
    auto voiceNames = [&](const MeetingRecord& call) {
        for (const auto& given : call.names)
            if (!given.isYou) names.push_back(given.name);
    };
    // Order matters, since names beyond the limit are dropped: this call's voices come first, then
    // earlier calls, then the event's attendees.
    voiceNames(record);
    for (const auto& call : earlier) voiceNames(call);
    if (record.event) names.insert(names.end(), record.event->attendees.begin(), record.event->attendees.end());
    return MeetingKnownWords(typed, names);
}

std::optional<std::string> MeetingKnownWords::replacement(const std::vector<Token>& tokens, size_t from,
                                                          size_t count) const {
    std::string joined;
    for (size_t i = from; i < from + count; ++i) {
        const auto& token = tokens[i];
        if (token.core.empty()) return std::nullopt;
        // Punctuation between two tokens stops them from joining, so "data, base" is left alone,
        // while marks around the whole run are allowed.
        if (i + 1 < from + count && !token.trail.empty()) return std::nullopt;
        if (i > from && !token.lead.empty()) return std::nullopt;
        if (i > from) joined += ' ';
        joined += token.core;
    }
    const auto joinedKey = key(joined);
    const auto found = entries.find(joinedKey);
    if (found == entries.end()) return std::nullopt;
    const auto& entry = found->second;
    if (joined == entry.spelling) return std::nullopt;
    const auto keyLength = text::length(joinedKey);
    // Fewer pieces in the entry means the transcript split the word: "data base" has two,
    // "database" one, and names may repair that too. Otherwise only the spelling differs, and just
    // a typed word of sufficient length may change it.
    if (entry.pieces < pieces(joined)) {
        if (keyLength < shortestJoined) return std::nullopt;
    } else if (!entry.typed || keyLength < shortestRespelled) {
        return std::nullopt;
    }
    auto spelling = entry.spelling;
    // An entry all in lower case takes a capital from the text, so "Data base" becomes "Database";
    // an entry with its own capitals is used as it stands.
    if (text::lowercased(spelling) == spelling) {
        const auto first = notestext::codePoints(tokens[from].core);
        if (!first.empty() && notestext::isUpperLetter(first.front())) spelling = text::capitalizedFirst(spelling);
    }
    return tokens[from].lead + spelling + tokens[from + count - 1].trail;
}

std::string MeetingKnownWords::respelled(std::string_view text) const {
    if (isEmpty()) return std::string(text);
    std::vector<Token> tokens;
    for (auto& piece : text::whiteSpacePieces(text)) {
        const auto points = notestext::codePoints(piece);
        size_t first = points.size();
        size_t last = 0;
        for (size_t i = 0; i < points.size(); ++i)
            if (notestext::isLetterOrNumber(points[i])) {
                first = std::min(first, i);
                last = i;
            }
        Token token;
        // A piece with no letter or number keeps an empty core, which stops any run from crossing
        // it.
        if (first == points.size()) {
            token.lead = piece;
        } else {
            auto slice = [&](size_t a, size_t b) {
                return notestext::utf8(std::vector<char32_t>(points.begin() + static_cast<std::ptrdiff_t>(a),
                                                             points.begin() + static_cast<std::ptrdiff_t>(b)));
            };
            token.lead = slice(0, first);
            token.core = slice(first, last + 1);
            token.trail = slice(last + 1, points.size());
        }
        token.text = std::move(piece);
        tokens.push_back(std::move(token));
    }
    std::vector<std::string> emitted;
    bool replaced = false;
    for (size_t i = 0; i < tokens.size();) {
        bool taken = false;
        // Longer runs are tried first, so a word split over several tokens is joined before its
        // parts are tried alone.
        for (size_t count = std::min(longestSplit, tokens.size() - i); count >= 1 && !taken; --count) {
            if (auto made = replacement(tokens, i, count)) {
                emitted.push_back(std::move(*made));
                i += count;
                taken = replaced = true;
            }
        }
        if (!taken) emitted.push_back(tokens[i++].text);
    }
    // An unchanged text keeps its original spacing; a rebuilt one has single spaces between
    // pieces.
    if (!replaced) return std::string(text);
    std::string out;
    for (size_t i = 0; i < emitted.size(); ++i) {
        if (i > 0) out += ' ';
        out += emitted[i];
    }
    return out;
}

// Edits copies and hands each list back only if it changed. The result counts changed segments
// alone, so it can be 0 although the shadow was replaced.
int64_t MeetingKnownWords::respell(MeetingRecord& record) const {
    if (isEmpty()) return 0;
    auto lines = record.segments;
    int64_t count = 0;
    for (auto& line : lines) {
        auto text = respelled(line.text);
        if (text != line.text) {
            line.text = std::move(text);
            ++count;
        }
    }
    auto shadow = record.shadow;
    bool shadowChanged = false;
    for (auto& line : shadow) {
        auto text = respelled(line.segment.text);
        if (text != line.segment.text) {
            line.segment.text = std::move(text);
            shadowChanged = true;
        }
    }
    if (count > 0) record.replaceSegments(std::move(lines));
    if (shadowChanged) record.replaceShadow(std::move(shadow));
    return count;
}

}  // namespace corvane
