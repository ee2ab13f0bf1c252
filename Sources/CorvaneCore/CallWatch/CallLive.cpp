/*
 * Turns the stored state of one call into what a live view shows: its stage, short localized
 * texts, flags for speaker headings, and the words still being heard below the finished
 * transcript. The functions keep no state between calls, so they can be called in whatever order
 * suits the view. Words in progress go through unfinished, which asks isFinished about timed words
 * and covered about the untimed guess, to drop what the transcript already holds. Segment times
 * are seconds from the start of the record while a Hearing holds a date, so several functions
 * convert between the two through startedAt.
 */
#include "CallWatch/CallLive.hpp"

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingEcho.hpp"
#include "MeetingStore/MeetingText.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

using l10n::tr;

namespace {

std::vector<std::string> blankSplit(std::string_view text) { return text::whiteSpacePieces(text); }

// Empty words are skipped, so they leave no doubled, leading or trailing blank behind.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words) {
        if (word.empty()) continue;
        if (!out.empty()) out.push_back(' ');
        out += word;
    }
    return out;
}

}  // namespace

std::string CallLive::Stopped::noFolder() {
    return tr("Couldn't make a folder for the notes. Check that your computer has free space, then take notes again.");
}
std::string CallLive::Stopped::noSpeechModel() {
    return tr(
        "Corvane couldn't get the speech model for your language. Check that this computer is online, then take "
        "notes again.");
}
std::string CallLive::Stopped::notSaved() {
    return tr("Couldn't save the notes. The transcript so far is kept in Calls.");
}

// The order of the checks decides. A failure wins even over a record that has not ended; then a
// record without an end is live, a dropped one is too short, and only after that does a saved
// outcome count. An ended call with no outcome yet is still being written.
CallLive::Stage CallLive::stage(const MeetingRecord& record, bool paused, const std::optional<Outcome>& outcome) {
    if (outcome)
        if (const auto* failed = std::get_if<Outcome::Failed>(&outcome->value)) return {Stage::Failed{failed->message}};
    if (!record.endedAt) return paused ? Stage{Stage::Paused{}} : Stage{Stage::Listening{}};
    if (record.droppedAt) return {Stage::TooShort{}};
    if (!outcome) return {Stage::Writing{}};
    // std::get cannot throw here: a Failed value has returned above, and the variant has no third
    // alternative.
    const auto& saved = std::get<Outcome::Saved>(outcome->value);
    switch (saved.ready) {
        case CallNotesPanel::Ready::notes:
            return {Stage::Ready{saved.todos}};
        case CallNotesPanel::Ready::tooLittleSaid:
            return {Stage::TooLittleSaid{}};
        case CallNotesPanel::Ready::later:
            return {Stage::Later{}};
        case CallNotesPanel::Ready::notWritten:
            return {Stage::Failed{CallNotesPanel::notWritten()}};
    }
    return {Stage::Writing{}};
}

std::string CallLive::soFar(const MeetingRecord& record, Date now) {
    return tr("%@ so far", {CallsCard::length(record.startedAt, now)});
}

std::optional<std::string> CallLive::endedLine(const MeetingRecord& record, bool notesStopped) {
    if (!record.endedAt) return std::nullopt;
    const std::string length = CallsCard::length(record.startedAt, *record.endedAt);
    if (notesStopped) return tr("Notes stopped \u00B7 %@", {length});
    return tr("Call ended \u00B7 %@", {length});
}

// One has its own text without a placeholder; other counts, zero included, go through the plural
// lookup.
std::string CallLive::newLines(int64_t count) {
    if (count == 1) return tr("1 new line");
    return l10n::trPlural("%lld new line", "%lld new lines", count);
}

std::string CallLive::spelled(int64_t count) {
    static constexpr std::array<std::string_view, 11> kEnglish = {"zero", "one",   "two",   "three", "four", "five",
                                                                  "six",  "seven", "eight", "nine",  "ten"};
    const auto digits = std::to_string(count);
    // The range check has to come before the table lookup, since a negative or larger count would
    // index outside the eleven words.
    if (count > 10 || count < 0) return digits;
    const auto language = l10n::currentLanguage();
    if (language == "en") return std::string(kEnglish[static_cast<size_t>(count)]);
    UErrorCode status = U_ZERO_ERROR;
    // ICU reports trouble through status, not by throwing, so it is tested after the construction
    // and again after the formatting; either failure falls back to the digits.
    icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, icu::Locale(language.c_str()), status);
    if (U_FAILURE(status)) return digits;
    icu::UnicodeString out;
    format.format(static_cast<int64_t>(count), out, status);
    if (U_FAILURE(status) || out.isEmpty()) return digits;
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::string CallLive::readyDetail(int64_t todos) {
    if (todos < 1) return tr("A summary of what was said.");
    // The spelled number goes into the form the language picks for the count.
    return l10n::trPlural("A summary and one to-do from this call.", "A summary and %@ to-dos from this call.", todos,
                          {spelled(todos)});
}

int64_t CallLive::spokenCount(const std::vector<MeetingTimeline::Entry>& entries) {
    int64_t count = 0;
    for (const auto& entry : entries)
        if (entry.isSpeech()) ++count;
    return count;
}

// With justNow at 15, a line that ends 100 s into the record counts as just said until just before
// 115 s. An end later than now also passes, because the difference is negative.
bool CallLive::isJustSaid(const MeetingSegment& line, const MeetingRecord& record, Date now) {
    return now.secondsSince(record.startedAt.addingSeconds(line.end)) < justNow;
}

// Keeps the last `limit` characters, moved forward to the start of a whole word, behind an
// ellipsis. A limit below 1 means no limit. "hello big world" with a limit of 7 would begin at the
// "g" of "big", so it moves on past the next space and gives "…world". A tail without a space is
// cut inside the word.
std::string CallLive::newest(std::string_view text, int64_t limit) {
    if (limit < 1) return std::string(text);
    auto characters = text::characters(text);
    const auto count = static_cast<int64_t>(characters.size());
    if (count <= limit) return std::string(text);
    const auto from = static_cast<size_t>(count - limit);
    size_t begin = from;
    // count is greater than limit here, so from is at least 1 and from - 1 is a valid index. A
    // space there means the tail already begins with a whole word.
    if (characters[from - 1] != " ") {
        for (size_t i = from; i < characters.size(); ++i)
            if (characters[i] == " ") {
                begin = i + 1;
                break;
            }
    }
    std::string tail;
    for (size_t i = begin; i < characters.size(); ++i) tail += characters[i];
    return "\u2026" + tail;
}

// With content 1000, visible 300 and slack 20, an offset of 680 is the first that counts as the
// end. Content shorter than the visible part counts at offset 0 as well.
bool CallLive::isAtEnd(double offset, double visible, double content, double slack) {
    return content - slack <= offset + visible;
}

// Gives at most one row for each side, mine first, and none while paused. My row is held back when
// MeetingEcho takes it for an echo of the other side; without a record there is nothing to compare
// with, so it is shown.
std::vector<CallLive::Hearing> CallLive::speaking(const std::map<MeetingSpeaker, Hearing>& hearing, bool paused,
                                                  const MeetingRecord* record, Date now) {
    std::vector<Hearing> rows;
    if (paused) return rows;
    auto rowOf = [&](MeetingSpeaker side) -> const Hearing* {
        auto found = hearing.find(side);
        if (found == hearing.end() || found->second.text.empty()) return nullptr;
        return &found->second;
    };
    const Hearing* mine = rowOf(MeetingSpeaker::me);
    const Hearing* theirs = rowOf(MeetingSpeaker::them);
    if (mine) {
        bool shown = true;
        if (record) {
            const double start = mine->since.secondsSince(record->startedAt);
            const double present = now.secondsSince(record->startedAt);
            std::vector<MeetingSegment> candidates;
            // Only lines of the other side that ended no more than MeetingEcho::window before my
            // words began are compared.
            for (const auto& line : record->segments)
                if (line.speaker == MeetingSpeaker::them && line.end >= start - MeetingEcho::window)
                    candidates.push_back(line);
            if (theirs) {
                const double theirStart = theirs->since.secondsSince(record->startedAt);
                // What the other side is saying now is not in the record yet, so it joins the
                // candidates as a segment that ends at the present. The max keeps its end from
                // falling before its start.
                candidates.emplace_back(MeetingSpeaker::them, theirStart, std::max(theirStart, present), theirs->text);
            }
            if (!candidates.empty()) {
                MeetingSegment line(MeetingSpeaker::me, start, std::max(start, present), mine->text);
                shown = !MeetingEcho::isEcho(line, candidates);
            }
        }
        if (shown) rows.push_back(*mine);
    }
    if (theirs) rows.push_back(*theirs);
    return rows;
}

// Only the last entry can be continued, and only if it is speech of the same side without a person
// number, since a Hearing knows the side but not the person. With continueGap at 8, words heard
// from 68 s continue a line that ended at 60 s; words that begin before the line's end continue it
// too.
bool CallLive::continues(const Hearing& hearing, const std::vector<MeetingTimeline::Entry>& entries, Date startedAt) {
    if (entries.empty()) return false;
    const auto* speech = std::get_if<MeetingTimeline::Entry::Speech>(&entries.back().value);
    if (!speech || speech->turn.speaker != hearing.speaker || speech->turn.person) return false;
    return hearing.since.secondsSince(startedAt) - speech->turn.end <= continueGap;
}

// Gives one flag for each entry and each hearing row, in their order. The hearing rows run through
// the same step after the entries, so words in progress join the last block instead of always
// getting a heading of their own.
CallLive::Headings CallLive::headed(const std::vector<MeetingTimeline::Entry>& entries,
                                    const std::vector<Hearing>& hearing, const MeetingRecord& record) {
    Headings flags;
    // A line's label follows from its side and voice alone: each is made once, and a block of one
    // voice compares no text, however long a given name is.
    std::map<std::pair<MeetingSpeaker, std::optional<int64_t>>, std::string> spokenLabels;
    // step keeps a pointer to the label it is given. Adding to the end of a deque leaves its
    // earlier elements where they are, as inserting into a map does; a vector could move them and
    // leave current dangling.
    std::deque<std::string> hearingLabels;
    const std::string* current = nullptr;
    double blockTime = 0;
    auto step = [&](const std::string& label, double time) {
        // blockTime moves only when a heading is placed, so a long stretch by one speaker is
        // broken up as well: in a block opened at 10 s, a line at 310 s still belongs to it and
        // one at 311 s gets a new heading.
        const bool heading = !current || (current != &label && *current != label) || time - blockTime > regroup;
        if (heading) {
            current = &label;
            blockTime = time;
        }
        return heading;
    };
    for (const auto& entry : entries) {
        if (const auto* speech = std::get_if<MeetingTimeline::Entry::Speech>(&entry.value)) {
            const auto key = std::make_pair(speech->turn.speaker, speech->turn.person);
            auto found = spokenLabels.find(key);
            if (found == spokenLabels.end()) found = spokenLabels.emplace(key, record.label(speech->turn)).first;
            flags.entries.push_back(step(found->second, speech->turn.start));
        } else {
            // An entry that is not speech is flagged and ends the block, so the next speech gets a
            // heading whoever says it.
            flags.entries.push_back(true);
            current = nullptr;
            blockTime = 0;
        }
    }
    for (const auto& row : hearing)
        flags.hearing.push_back(
            step(hearingLabels.emplace_back(record.label(row.speaker)), row.since.secondsSince(record.startedAt)));
    return flags;
}

// Puts held lines into a copy of the record and leaves the caller's record as it was. The backward
// search relies on the segments being in order of start; a held line goes after those with an
// equal start, so held lines of the same moment keep their given order.
MeetingRecord CallLive::withHeld(const std::vector<MeetingSegment>& held, const MeetingRecord& record) {
    MeetingRecord copy = record;
    for (const auto& line : held) {
        auto text = text::trimmed(line.text);
        if (text.empty()) continue;
        MeetingSegment placed = line;
        placed.text = text;
        size_t at = copy.segments.size();
        while (at > 0 && copy.segments[at - 1].start > placed.start) --at;
        copy.segments.insert(copy.segments.begin() + static_cast<std::ptrdiff_t>(at), placed);
    }
    return copy;
}

// Each text is split and joined again, which turns runs of white space into one blank; blank texts
// become empty and drop out in the last join.
std::string CallLive::inProgress(const std::vector<std::string>& held, std::string_view guess) {
    std::vector<std::string> parts;
    for (const auto& text : held) parts.push_back(joined(blankSplit(text)));
    parts.push_back(joined(blankSplit(guess)));
    return joined(parts);
}

// Tells whether the finished transcript, which reaches up to `through`, already holds a word. A
// word lacking a time is never taken as finished. One that ends by `through` is, one that starts
// there or later is not, and only a word lying across it is compared with the finished words.
bool CallLive::isFinished(const CallLanguageFollow::Timed& word, const std::vector<CallLanguageFollow::Timed>& finished,
                          double through) {
    if (!word.start || !word.end) return false;
    if (*word.end <= through) return true;
    if (*word.start >= through) return false;
    const auto key = MeetingText::key(word.text);
    for (const auto& other : finished) {
        if (!other.start || !other.end) continue;
        // The times may miss each other by less than overlapSlack: for a word at 9.8–10.4 s, a
        // finished word with the same key at 9.0–9.6 s matches, as 9.6 is later than 9.5.
        if (*other.start<*word.end + overlapSlack&& * other.end> * word.start - overlapSlack &&
            MeetingText::key(other.text) == key)
            return true;
    }
    return false;
}

// Estimates how many leading words of the guess are already finished, by finding where in the
// guess the last two finished words stand. The guess may hold more or fewer words for the same
// speech, so the plain count n only serves as the centre of the search and as the fallback.
int64_t CallLive::covered(const std::vector<std::string>& guess, const std::vector<std::string>& finished) {
    const auto n = static_cast<int64_t>(finished.size());
    const auto c = static_cast<int64_t>(guess.size());
    if (n == 0 || c == 0) return 0;
    // Up to four finished words the search begins at 1; beyond that it stays within searchSpan of
    // n, so n = 10 tries 7 to 13, as far as the guess reaches.
    const int64_t lower = n <= 4 ? 1 : n - searchSpan;
    const int64_t upper = std::min(n + searchSpan, c);
    const int64_t fallback = std::min(c, n);
    // The guess ends before the search range: with 10 finished words and 5 guessed, the range
    // would be 7 to 5, and the fallback covers all 5.
    if (upper < lower) return fallback;
    const auto lastKey = MeetingText::key(finished.back());
    std::optional<std::string> previousKey;
    if (n >= 2) previousKey = MeetingText::key(finished[static_cast<size_t>(n - 2)]);
    std::optional<int64_t> best;
    int64_t bestScore = 0;
    // The last finished word at position f scores 2 and the one before it at f - 1 adds 1. For "so
    // we go" finished and "so we go go home" guessed, f = 3 scores 3 and f = 4 only 2, so three
    // words are covered.
    for (int64_t f = lower; f <= upper; ++f) {
        const bool last = MeetingText::key(guess[static_cast<size_t>(f - 1)]) == lastKey;
        int64_t score = last ? 2 : 0;
        if (f >= 2 && previousKey && MeetingText::key(guess[static_cast<size_t>(f - 2)]) == *previousKey) score += 1;
        if (score == 0) continue;
        if ((f == 1 || !previousKey) && !last) continue;
        const bool better =
            !best || score > bestScore || (score == bestScore && std::llabs(f - n) < std::llabs(*best - n));
        if (better) {
            best = f;
            bestScore = score;
        }
    }
    return best.value_or(fallback);
}

// Joins the timed words that are not finished with the part of the guess that goes beyond the
// finished transcript.
std::string CallLive::unfinished(const std::vector<CallLanguageFollow::Timed>& said, std::string_view guess,
                                 std::optional<double> guessStart,
                                 const std::vector<CallLanguageFollow::Timed>& finished, double through) {
    std::vector<std::string> remaining;
    for (const auto& word : said) {
        if (isFinished(word, finished, through)) continue;
        // A piece with an empty key and no leading space is attached to the word before it, so
        // that the join puts no blank between them.
        const bool bare = MeetingText::key(word.text).empty() && !word.text.starts_with(" ");
        if (!remaining.empty() && bare)
            remaining.back() += word.text;
        else
            remaining.push_back(word.text);
    }
    auto guessWords = blankSplit(guess);
    // The guess can only repeat finished speech when the transcript reaches past its start; with
    // no known start it is kept whole.
    if (guessStart && through > *guessStart) {
        std::vector<std::string> inside;
        for (const auto& word : finished) {
            if (!word.start || !word.end) continue;
            // A word belongs to the guess by its middle: with guessStart at 5, a word at 4.8–5.4 s
            // counts and one at 4.4–5.0 s does not.
            const double middle = (*word.start + *word.end) / 2;
            if (middle >= *guessStart && middle <= through) inside.push_back(word.text);
        }
        const auto drop = static_cast<size_t>(covered(guessWords, inside));
        guessWords.erase(guessWords.begin(),
                         guessWords.begin() + static_cast<std::ptrdiff_t>(std::min(drop, guessWords.size())));
    }
    std::string all = joined(remaining);
    const auto rest = joined(guessWords);
    if (!rest.empty()) all += (all.empty() ? "" : " ") + rest;
    // Words may bring their own leading spaces, so the whole text is split and joined once more to
    // leave single blanks.
    return joined(blankSplit(all));
}

}  // namespace corvane
