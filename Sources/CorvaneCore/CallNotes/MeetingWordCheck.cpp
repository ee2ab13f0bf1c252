/*
 * Replaces misheard forms of a word with the chosen spelling, in a record's lines and in the text
 * of a notes page. Both paths end in replace, which searches a folded copy of the text through
 * FoldedText and maps each match back to whole characters of the original. The page path walks
 * line by line, remembers which section it is in, and leaves out the answered word's line. No
 * state outlives a call; a record changes only through use.
 */
#include "CallNotes/MeetingWordCheck.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "CallNotes/MeetingKnownWords.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingPage.hpp"
#include "Text/Text.hpp"

namespace corvane::MeetingWordCheck {

namespace {

std::string_view trimmedBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Needs a character of at least one byte, because U8_NEXT reads before it compares with the
// length. Malformed UTF-8 gives a negative value.
UChar32 firstCodePoint(std::string_view character) {
    int32_t at = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), at, static_cast<int32_t>(character.size()), c);
    return c;
}

bool isLetterOrNumber(std::string_view character) {
    const UChar32 c = firstCodePoint(character);
    // The sign test comes first, so the category lookup sees real code points only.
    return c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// A text as its characters, each folded, with the folded text and where each character begins in
// it, so that a match in the folded text maps back to whole characters of the original.
struct FoldedText {
    std::vector<std::string> characters;
    std::string folded;
    // For "Ab c" this is 0, 1, 2, 3, 4. The extra last entry lets a match end at the end of the
    // text and lets a search begin there.
    std::vector<size_t> starts;  // folded offset of each character, and the folded length last

    explicit FoldedText(std::string_view text) : characters(text::characters(text)) {
        starts.reserve(characters.size() + 1);
        for (const auto& character : characters) {
            starts.push_back(folded.size());
            // Folding goes character by character because a folded character may differ in length
            // from the original, and the offsets have to follow the folded bytes.
            folded += text::folded(character);
        }
        starts.push_back(folded.size());
    }

    // Gives nothing for an offset inside a character's folded bytes, so a match can't cut a
    // character in two. If several characters share an offset because some fold to nothing, the
    // first of them is returned.
    std::optional<size_t> characterAt(size_t offset) const {
        const auto found = std::lower_bound(starts.begin(), starts.end(), offset);
        if (found == starts.end() || *found != offset) return std::nullopt;
        return static_cast<size_t>(found - starts.begin());
    }

    struct Range {
        size_t from = 0;  // in characters
        size_t to = 0;
    };

    // The first whole-word match of `form` (folded) starting at character `from` or later.
    std::optional<Range> find(const std::string& form, size_t from) const {
        if (form.empty()) return std::nullopt;
        // A rejected match moves the search on by one byte only, so a valid match overlapping the
        // rejected one is still found.
        for (size_t at = folded.find(form, starts[from]); at != std::string::npos; at = folded.find(form, at + 1)) {
            const auto first = characterAt(at);
            const auto last = characterAt(at + form.size());
            if (!first || !last || *last <= *first) continue;
            // The neighbours on both sides must not be letters or numbers: "art" is refused in
            // "party" and in "art2", but accepted in "(art)".
            if (*first > 0 && isLetterOrNumber(characters[*first - 1])) continue;
            if (*last < characters.size() && isLetterOrNumber(characters[*last])) continue;
            return Range{*first, *last};
        }
        return std::nullopt;
    }

    std::string slice(size_t from, size_t to) const {
        std::string out;
        for (size_t k = from; k < to; ++k) out += characters[k];
        return out;
    }
};

// One spelling to look for. With keep set it is the wanted spelling itself, whose matches are
// copied from the text as they stand and not rewritten.
struct Candidate {
    std::string form;
    bool keep = false;
    std::string folded;
    size_t length = 0;
};

bool isHeading(const std::vector<MeetingPage::Block>& blocks, std::string_view trimmed) {
    return !blocks.empty() && blocks.front().as<MeetingPage::Block::Heading>() && trimmed.starts_with("#");
}

// The listed word when the line's first block is a list item that reads as a word entry, else
// nothing.
std::optional<MeetingPage::Word> wordLine(const std::vector<MeetingPage::Block>& blocks) {
    if (blocks.empty()) return std::nullopt;
    const auto* item = blocks.front().as<MeetingPage::Block::Item>();
    return item ? MeetingPage::word(item->text) : std::nullopt;
}

}  // namespace

std::vector<std::string> forms(const std::vector<std::string>& heard, const std::optional<std::string>& listed,
                               std::string_view best) {
    auto made = heard;
    if (listed && *listed != best) made.push_back(*listed);
    return made;
}

bool same(std::string_view a, std::string_view b) { return MeetingKnownWords::key(a) == MeetingKnownWords::key(b); }

std::string replace(const std::vector<std::string>& forms, std::string_view best, std::string_view text) {
    std::vector<Candidate> candidates;
    for (const auto& form : forms) {
        const auto trimmed = trimmedBlanks(form);
        // Only an exact copy of best is skipped. A form that differs just in capitals stays a
        // candidate, so "york" can still become "York".
        if (trimmed.empty() || trimmed == best) continue;
        candidates.push_back({std::string(trimmed), false, text::folded(trimmed), text::length(trimmed)});
    }
    if (candidates.empty()) return std::string(text);
    // The wanted spelling competes with the forms so that a shorter form inside it can't claim the
    // same place.
    if (!best.empty()) candidates.push_back({std::string(best), true, text::folded(best), text::length(best)});
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.length != b.length) return a.length > b.length;
        // At equal length a form goes before best. With the form "york" and the answer "York", the
        // text "york" is therefore rewritten and not kept as found.
        return !a.keep && b.keep;
    });

    const FoldedText folded(text);
    // Each candidate's next match; looked for again only once the scan has passed its start.
    std::vector<std::optional<FoldedText::Range>> next(candidates.size());
    std::vector<bool> looked(candidates.size(), false);
    std::string out;
    size_t at = 0;
    while (true) {
        std::optional<size_t> chosen;
        for (size_t k = 0; k < candidates.size(); ++k) {
            // The position only moves forward, so a search that found nothing needs no repeat, and
            // a match is looked up again only when the last step has passed its start.
            if (!looked[k] || (next[k] && next[k]->from < at)) {
                next[k] = folded.find(candidates[k].folded, at);
                looked[k] = true;
            }
            // The earliest match wins, and the strict comparison leaves a tie to the earlier,
            // longer candidate. In "in New York City" both "New York City" and "new york" start at
            // character 3; the longer one is kept and the scan goes on from 16.
            if (next[k] && (!chosen || next[k]->from < next[*chosen]->from)) chosen = k;
        }
        if (!chosen) break;
        const auto range = *next[*chosen];
        out += folded.slice(at, range.from);
        out += candidates[*chosen].keep ? folded.slice(range.from, range.to) : std::string(best);
        // Moves forward on each round, since find refuses empty ranges; the loop depends on this
        // to end.
        at = range.to;
    }
    out += folded.slice(at, folded.characters.size());
    return out;
}

// Works on copies and hands them back only when a line differs, so an answer that changes nothing
// leaves the record untouched. A result of 0 can still go with changed second-language lines.
int64_t use(std::string_view best, const std::vector<std::string>& forms, MeetingRecord& record) {
    auto segments = record.segments;
    int64_t changed = 0;
    for (auto& line : segments) {
        auto made = replace(forms, best, line.text);
        if (made == line.text) continue;
        line.text = std::move(made);
        ++changed;
    }
    auto shadow = record.shadow;
    bool shadowChanged = false;
    for (auto& line : shadow) {
        auto made = replace(forms, best, line.segment.text);
        if (made == line.segment.text) continue;
        line.segment.text = std::move(made);
        shadowChanged = true;
    }
    if (changed > 0) record.replaceSegments(std::move(segments));
    if (shadowChanged) record.replaceShadow(std::move(shadow));
    return changed;
}

void closeWords(std::vector<std::string>& lines, std::optional<size_t> at, int64_t left) {
    if (!at || left != 0 || *at >= lines.size()) return;
    for (size_t k = *at + 1; k < lines.size(); ++k) {
        // Text that is not a word entry, such as a remark under the heading, also keeps the
        // section.
        if (!text::trimmed(lines[k]).empty()) return;
        if (wordLine(MeetingPage::blocks(lines[k]))) return;
    }
    // Erases to the end of the lines, so the caller must close a section before it appends the
    // line that follows it.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at), lines.end());
}

std::string answer(std::string_view page, std::string_view best, const std::vector<std::string>& heard, bool use,
                   const std::optional<std::string>& listed) {
    // The page still lists the old spelling when the person typed another one, so the line to
    // remove is looked up by that spelling.
    const std::string shown = listed ? *listed : std::string(best);
    const auto replaced = forms(heard, listed, best);
    const auto rewritten = [&](std::string_view line) {
        return use ? replace(replaced, best, line) : std::string(line);
    };
    std::vector<std::string> out;
    std::optional<std::string> heading;
    std::optional<size_t> wordsAt;  // the words heading's place in `out` while the walk is inside it
    int64_t left = 0;
    for (const auto line : text::lines(page)) {
        const auto trimmed = trimmedBlanks(line);
        const auto blocks = MeetingPage::blocks(trimmed);
        if (isHeading(blocks, trimmed)) {
            // Must run before this heading is appended, or an emptied section would take the new
            // heading away with it.
            closeWords(out, wordsAt, left);
            const auto& title = blocks.front().as<MeetingPage::Block::Heading>()->text;
            if (title == MeetingFiles::wordsHeading) {
                // Taken after the closing above, which can shorten the output; it is the index at
                // which the heading is appended below.
                wordsAt = out.size();
                left = 0;
            } else {
                wordsAt.reset();
            }
            out.push_back(rewritten(line));
            // Keeps the title as read, not as rewritten, so a replacement in a heading can't
            // change which section the walk thinks it is in.
            heading = title;
            continue;
        }
        // A rule ends the current section, and with it the protection of the words list or the
        // person's notes: lines after it are rewritten again until another heading says otherwise.
        if (trimmed == "---" || trimmed == "***") {
            closeWords(out, wordsAt, left);
            wordsAt.reset();
            heading.reset();
            out.push_back(rewritten(line));
            continue;
        }
        if (wordsAt && heading == MeetingFiles::wordsHeading) {
            if (const auto word = wordLine(blocks)) {
                // Leaves out each entry that matches, uncounted. If it was the only one, the
                // heading and blank lines remain with a count of 0, and closeWords removes them.
                if (same(word->best, shown)) continue;
                ++left;
            }
            out.emplace_back(line);
            continue;
        }
        // The person's own notes are copied unchanged, even where they contain one of the forms.
        if (heading == MeetingFiles::yourNotesHeading) {
            out.emplace_back(line);
            continue;
        }
        out.push_back(rewritten(line));
    }
    // A words section at the end of the page has no later heading or rule to close it.
    closeWords(out, wordsAt, left);
    std::string made;
    for (size_t k = 0; k < out.size(); ++k) {
        if (k > 0) made += '\n';
        made += out[k];
    }
    return made;
}

// Refuses a spelling with a number character anywhere, which covers digits as in "B2" and also
// signs such as "²". Malformed bytes are stepped over, and a spelling whose key comes out empty is
// refused too.
bool belongsInKnownWords(std::string_view spelling) {
    for (int32_t at = 0; at < static_cast<int32_t>(spelling.size());) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(spelling.data()), at, static_cast<int32_t>(spelling.size()), c);
        if (c >= 0 && (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0) return false;
    }
    return !MeetingKnownWords::key(spelling).empty();
}

}  // namespace corvane::MeetingWordCheck
