/*
 * Works out who on the other side said what. Tracker turns voice probabilities per frame into time
 * spans; number then gives each timed word a voice from those spans, smooths the result, cuts
 * transcript lines where the voice changes, folds voices with little talk into their neighbours
 * and writes person numbers into the record. A slot is a column of the probabilities, a person
 * number is what the record stores, and Numbering links the two. The caller hands the same
 * Numbering to repeated runs, so that slots keep their order and given names follow when numbers
 * change.
 */
#include "CallWatch/CallVoices.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

namespace corvane::CallVoices {

namespace {

bool spanStartsBefore(const Span& a, const Span& b) { return a.start < b.start; }

// The voice with the largest total, the smallest slot among equal ones; none when nothing counted.
Voice voiceWithMost(const std::map<int64_t, double>& totals) {
    Voice best;
    double most = 0;
    for (const auto& [slot, total] : totals)
        if (!best || total > most) {
            best = slot;
            most = total;
        }
    return best;
}

// Letters and numbers of every script count, by their Unicode category; punctuation and marks do
// not.
bool isWordCharacter(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0; }

bool isTokenBreak(UChar32 c) {
    return u_isUWhiteSpace(c) || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

}  // namespace

// MARK: Tracker

Tracker::Tracker(double origin, double frameSeconds, float threshold, double shortest)
    : origin_(origin), frameSeconds_(frameSeconds), threshold_(threshold), shortest_(shortest) {}

// Takes one row per frame with one value per slot, and goes on where the last call stopped:
// frames_ counts the rows so far and open_ remembers where each loud slot rose. A span can
// therefore begin in one batch and end in a later one, and batches have to come in order of time.
// A batch whose sizes do not fit is dropped whole, without moving the time on.
void Tracker::add(std::span<const float> probabilities, int64_t frames, int64_t voices) {
    if (voices < 1 || frames <= 0) return;
    // Checked as a division so that a huge stated size cannot overflow the product.
    if (static_cast<uint64_t>(frames) > probabilities.size() / static_cast<uint64_t>(voices)) return;
    for (int64_t row = 0; row < frames; ++row) {
        const int64_t at = frames_ + row;
        for (int64_t slot = 0; slot < voices; ++slot) {
            const float p = probabilities[static_cast<size_t>(row * voices + slot)];
            if (p > threshold_) {
                // try_emplace leaves an existing entry alone, so the slot keeps the frame at which
                // it first rose.
                open_.try_emplace(slot, at);
                continue;
            }
            auto open = open_.find(slot);
            if (open == open_.end()) continue;
            const int64_t rose = open->second;
            open_.erase(open);
            // With frames of 0.08 s and a shortest span of 0.25 s, a rise at frame 10 that falls
            // at 13 lasts 0.24 s and is dropped; one that falls at 14 is kept.
            if (static_cast<double>(at - rose) * frameSeconds_ < shortest_) continue;
            const double start = origin_ + static_cast<double>(rose) * frameSeconds_;
            spans_.push_back({slot, start, std::max(start, origin_ + static_cast<double>(at) * frameSeconds_)});
        }
    }
    frames_ += frames;
}

// Ends the stretches still open at the last frame added, then sorts. Spans are stored in the order
// they ended, while the binary search in voice needs them by start.
void Tracker::close(std::vector<Span>& spans, const std::map<int64_t, int64_t>& open, double origin,
                    double frameSeconds, double shortest, int64_t frames) {
    const double through = origin + static_cast<double>(frames) * frameSeconds;
    for (const auto& [slot, rose] : open) {
        if (static_cast<double>(frames - rose) * frameSeconds < shortest) continue;
        const double start = origin + static_cast<double>(rose) * frameSeconds;
        spans.push_back({slot, start, std::max(start, through)});
    }
    std::stable_sort(spans.begin(), spans.end(), spanStartsBefore);
}

// Closes the open stretches on a copy, so tracking goes on undisturbed and a stretch given here
// can come back longer next time.
Tracker::SoFar Tracker::soFar() const {
    SoFar result{spans_, origin_ + static_cast<double>(frames_) * frameSeconds_};
    close(result.spans, open_, origin_, frameSeconds_, shortest_, frames_);
    return result;
}

void Tracker::finish() {
    close(spans_, open_, origin_, frameSeconds_, shortest_, frames_);
    // Without this a second finish would add the same stretches again.
    open_.clear();
}

// MARK: Voices of words

Voice majority(double a, double b, std::span<const Span> spans) {
    std::map<int64_t, double> sums;
    for (const auto& span : spans) {
        if (!(span.start <= b && a <= span.end)) continue;
        // Each span weighs the seconds it shares with the range: for 2.0–3.0 s, a voice that stops
        // at 2.4 gets 0.4 and one that starts there gets 0.6 and wins. A range without length
        // shares no time with a span, so each span holding that moment counts 1.
        double weight = a < b ? std::max(0.0, std::min(span.end, b) - std::max(a, span.start)) : 1.0;
        sums[span.voice] += weight;
    }
    // A voice that merely touches the range sums to 0, and voiceWithMost would take it when it
    // comes first. With it removed the answer can be none, which lets voice look for the nearest
    // span.
    std::erase_if(sums, [](const auto& entry) { return entry.second == 0; });
    return voiceWithMost(sums);
}

// Gives the voice that shares most time with the range, or else that of the nearest span within
// one second of its middle. `longest` is the length of the longest span and narrows the search by
// bisection, for which the spans must be sorted by start; without it they are all looked at.
Voice voice(double a, double b, const std::vector<Span>& spans, std::optional<double> longest) {
    auto first = spans.begin();
    auto last = spans.end();
    if (longest) {
        // A span that starts before this has ended more than a second before a, as none is longer
        // than `longest`: for a = 20 and longest = 5, the search begins at 14. The 0.001 below
        // keeps a span that starts exactly one second after b.
        const double low = a - *longest - 1;
        const double high = b + 1 + 0.001;
        first = std::partition_point(spans.begin(), spans.end(), [&](const Span& s) { return s.start < low; });
        last = std::partition_point(spans.begin(), spans.end(), [&](const Span& s) { return s.start < high; });
        // Keeps the length of the range from going negative when b lies far before a.
        if (last < first) last = first;
    }
    const std::span<const Span> considered(spans.data() + (first - spans.begin()), static_cast<size_t>(last - first));
    if (auto most = majority(a, b, considered)) return most;

    const double middle = (a + b) * 0.5;
    Voice nearest;
    double closest = 0;
    for (const auto& span : considered) {
        // The distance is 0 inside a span. Of equally near spans the first one stays.
        const double distance = middle < span.start ? span.start - middle : std::max(middle - span.end, 0.0);
        if (distance > 1) continue;
        if (!nearest || distance < closest) {
            nearest = span.voice;
            closest = distance;
        }
    }
    return nearest;
}

// Removes brief changes of voice: a run of fewer than three words, or shorter than a second, takes
// the voice around it when the runs on both sides agree. Words without a voice neither break a run
// nor receive one.
std::vector<Voice> smooth(const std::vector<Voice>& voices, const std::vector<Timed>& words) {
    struct Run {
        int64_t voice;
        std::vector<size_t> words;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < voices.size(); ++i) {
        if (!voices[i]) continue;
        if (runs.empty() || runs.back().voice != *voices[i]) runs.push_back({*voices[i], {}});
        runs.back().words.push_back(i);
    }
    auto result = voices;
    if (runs.size() < 3) return result;
    // The first and last runs have a neighbour on one side only and stay as they are. Runs are
    // compared by the voices given, not by those already changed, so single words in voices 0 1 0
    // 1 become 0 0 1 1.
    for (size_t r = 1; r + 1 < runs.size(); ++r) {
        const auto& run = runs[r];
        const auto timeOf = [&](size_t word, bool atEnd) {
            if (word >= words.size()) return 0.0;
            return (atEnd ? words[word].end : words[word].start).value_or(0);
        };
        const bool brief =
            run.words.size() < 3 || timeOf(run.words.back(), true) - timeOf(run.words.front(), false) < 1;
        if (brief && runs[r - 1].voice == runs[r + 1].voice)
            for (auto word : run.words) result[word] = runs[r - 1].voice;
    }
    return result;
}

// Splits at white space into views of the text, which must outlive them. A piece without a letter
// or number is joined to the token before it, blank included: "yes - no" gives "yes -" and "no".
// At the start of the text such a piece stays a token of its own.
std::vector<std::string_view> spoken(std::string_view text) {
    std::vector<std::string_view> tokens;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t at = 0;
    while (at < length) {
        int32_t pieceStart = at;
        UChar32 c;
        // U8_NEXT moves `at` past the character and gives a negative value for malformed UTF-8,
        // hence the c >= 0 tests before each property lookup. Such bytes stay in the token but do
        // not count as letters.
        U8_NEXT(bytes, at, length, c);
        if (c >= 0 && isTokenBreak(c)) continue;
        bool letters = c >= 0 && isWordCharacter(c);
        int32_t pieceEnd = at;
        while (at < length) {
            int32_t before = at;
            U8_NEXT(bytes, at, length, c);
            if (c >= 0 && isTokenBreak(c)) {
                at = before;
                break;
            }
            letters = letters || (c >= 0 && isWordCharacter(c));
            pieceEnd = at;
        }
        if (!letters && !tokens.empty()) {
            const auto tokenStart = static_cast<size_t>(tokens.back().data() - text.data());
            tokens.back() = text.substr(tokenStart, static_cast<size_t>(pieceEnd) - tokenStart);
        } else {
            tokens.push_back(text.substr(static_cast<size_t>(pieceStart), static_cast<size_t>(pieceEnd - pieceStart)));
        }
    }
    return tokens;
}

// Needs two different words, with case and punctuation ignored: "Yeah, yeah." is one word said
// twice and is not talk, "Yeah, right." is.
bool isTalk(std::string_view text) {
    std::set<std::u32string> words;
    for (auto token : spoken(text)) {
        std::u32string word;
        const auto* bytes = reinterpret_cast<const uint8_t*>(token.data());
        const auto length = static_cast<int32_t>(token.size());
        for (int32_t at = 0; at < length;) {
            UChar32 c;
            U8_NEXT(bytes, at, length, c);
            if (c >= 0 && isWordCharacter(c)) word.push_back(static_cast<char32_t>(u_tolower(c)));
        }
        if (!word.empty()) words.insert(std::move(word));
        if (words.size() >= 2) return true;
    }
    return false;
}

// Splits a line where the voice changes, or gives it back whole with its main voice. A cut needs
// two voices among the words and as many tokens in the line's text as in the words, because voices
// and text are matched by position alone.
std::vector<Piece> cut(const MeetingSegment& segment, const std::vector<Timed>& words, const std::vector<Voice>& voices,
                       const std::vector<Span>& spans) {
    const size_t count = std::min(words.size(), voices.size());
    struct Entry {
        Voice voice;
        std::optional<double> start;
        std::optional<double> end;
    };
    std::vector<Entry> entries;
    std::set<int64_t> distinct;
    for (size_t i = 0; i < count; ++i)
        for (size_t n = spoken(words[i].text).size(); n > 0; --n) {
            entries.push_back({voices[i], words[i].start, words[i].end});
            if (voices[i]) distinct.insert(*voices[i]);
        }

    if (distinct.size() >= 2) {
        const auto tokens = spoken(segment.text);
        if (tokens.size() == entries.size()) {
            struct Building {
                Voice voice;
                double start;
                double end;
                std::string text;
            };
            std::vector<Piece> pieces;
            std::optional<Building> current;
            const auto close = [&] {
                MeetingSegment piece = segment;
                piece.start = current->start;
                // A piece ends with its last word, but neither after the line nor before its own
                // start: in a line that ends at 10 s, a piece from 8 s whose last word ends at
                // 10.3 s ends at 10 s.
                piece.end = std::min(std::max(current->start, segment.end), std::max(current->start, current->end));
                piece.text = std::move(current->text);
                pieces.push_back({std::move(piece), current->voice});
            };
            for (size_t i = 0; i < tokens.size(); ++i) {
                const auto& entry = entries[i];
                Voice said = entry.voice;
                // A token without a voice stays in the piece being built. At the head of the line
                // there is none yet, so it opens a piece without a voice, which fold can fill
                // later.
                if (!said && current) said = current->voice;
                if (!current || said != current->voice) {
                    if (current) close();
                    const double start = entry.start ? std::max(segment.start, *entry.start) : segment.start;
                    current = Building{said, start, start, {}};
                } else {
                    current->text += ' ';
                }
                current->text += tokens[i];
                if (entry.end) current->end = std::max(current->end, *entry.end);
            }
            if (current) close();
            if (pieces.size() > 1) return pieces;
        }
    }

    // The line stays whole and takes the voice with the most seconds of words; the floor of 0.01
    // lets a word without length count. The spans decide only when no word has both a voice and
    // its times.
    std::map<int64_t, double> totals;
    for (size_t i = 0; i < count; ++i)
        if (voices[i] && words[i].start && words[i].end)
            totals[*voices[i]] += std::max(*words[i].end - *words[i].start, 0.01);
    Voice said = voiceWithMost(totals);
    if (totals.empty()) said = majority(segment.start, segment.end, spans);
    return {{segment, said}};
}

// Takes the small voices away and gives each gap the voice before it; gaps at the head take the
// first voice that follows. With 2 as the small voice, none 2 0 2 1 becomes 0 0 0 0 1. If no voice
// is left, all stay empty.
std::vector<Voice> fold(const std::vector<Voice>& voices, const std::set<int64_t>& small) {
    std::vector<Voice> result = voices;
    for (auto& said : result)
        if (said && small.count(*said)) said.reset();
    Voice known;
    for (auto& said : result) {
        if (said)
            known = said;
        else
            said = known;
    }
    auto first = std::find_if(result.begin(), result.end(), [](const Voice& said) { return said.has_value(); });
    if (first != result.end()) std::fill(result.begin(), first, *first);
    return result;
}

// MARK: Numbering

std::vector<MeetingVoiceName> Numbering::carry(const std::vector<MeetingVoiceName>& names,
                                               const std::map<int64_t, int64_t>& numberedAs) const {
    // Names are stored by person number, which can change between runs, so each is traced from its
    // old number to the slot and on to the slot's new number. If slot 3 was 1 and is now 2, the
    // name given to 1 moves to 2. `people` must already hold the new numbers, `numberedAs` the old
    // ones.
    std::map<int64_t, int64_t> slotOf;
    for (const auto& [slot, number] : numberedAs) slotOf.try_emplace(number, slot);
    const bool wholeSideNamed = std::any_of(names.begin(), names.end(), [](const MeetingVoiceName& given) {
        return given.voice == MeetingRecord::otherSide;
    });
    std::vector<MeetingVoiceName> result;
    for (auto given : names) {
        auto old = slotOf.find(given.voice);
        if (old == slotOf.end()) {
            // A number not among the old ones, such as one from an earlier stretch, keeps its name
            // as it is.
            result.push_back(std::move(given));
            continue;
        }
        const int64_t slot = old->second;
        if (auto now = people.find(slot); now != people.end()) {
            given.voice = now->second;
        } else if (lone && !wholeSideNamed && slot == *lone) {
            // The only voice left has no number, so its name passes to the whole side, unless that
            // side has a name already.
            given.voice = MeetingRecord::otherSide;
        } else {
            // The slot has no number now, and its name goes with it.
            continue;
        }
        result.push_back(std::move(given));
    }
    return result;
}

namespace {

// A line that reaches over either edge of the stretch does not belong to it.
bool isStretchLine(const MeetingSegment& line, double from, double through) {
    return line.speaker == MeetingSpeaker::them && from <= line.start && line.end <= through;
}

// Takes the person numbers off the stretch's lines and lets the names follow.
void undoNumbers(MeetingRecord& record, double from, double through, const std::vector<size_t>& lines,
                 Numbering& numbering, std::optional<int64_t> lone) {
    const bool numbered = std::any_of(lines.begin(), lines.end(),
                                      [&](size_t index) { return record.segments[index].person.has_value(); });
    if (!numbered && numbering.people.empty()) return;
    auto segments = record.segments;
    for (auto index : lines) segments[index].person.reset();
    record.replaceSegments(std::move(segments));
    auto shadow = record.shadow;
    for (auto& line : shadow)
        if (isStretchLine(line.segment, from, through)) line.segment.person.reset();
    record.replaceShadow(std::move(shadow));
    // carry needs the old numbers after `people` has been emptied, so they are moved out first. A
    // moved-from map has no promised content, which is why it is cleared as well.
    const auto previous = std::move(numbering.people);
    numbering.people.clear();
    numbering.lone = lone;
    record.replaceNames(numbering.carry(record.names, previous));
}

}  // namespace

// Numbers the people heard between `from` and `through`. The first three reasons return before the
// record is touched; the two about a single voice take numbers of an earlier run off again.
// Otherwise the record is changed only from the numbering step on, once all voices are settled.
Outcome number(MeetingRecord& record, double from, double through, const std::vector<Span>& spans,
               const std::vector<Timed>& words, Numbering& numbering) {
    // 1. Spans used.
    std::vector<Span> used;
    for (const auto& span : spans)
        if (span.start < span.end && span.start < through) used.push_back(span);
    std::stable_sort(used.begin(), used.end(), spanStartsBefore);
    std::set<int64_t> slots;
    for (const auto& span : used) slots.insert(span.voice);
    Outcome outcome;
    outcome.heard = static_cast<int64_t>(slots.size());

    // 2–4. Reasons to leave everything as it is.
    std::vector<size_t> lines;
    for (size_t i = 0; i < record.segments.size(); ++i)
        if (isStretchLine(record.segments[i], from, through)) lines.push_back(i);
    if (lines.empty()) {
        outcome.reason = "nothing said";
        return outcome;
    }
    if (!record.isInPerson() && record.event && record.event->oneToOne()) {
        outcome.reason = "one-to-one call";
        return outcome;
    }
    // `order` stays empty until a run has numbered someone, so a name for the whole side holds
    // back a first numbering but not later runs.
    if (numbering.order.empty() && isNamedAsOne(record)) {
        outcome.reason = "the other side was named";
        return outcome;
    }

    // 5. New numbers continue after those of earlier runs.
    int64_t earlier = 0;
    for (const auto& line : record.segments)
        if (line.speaker == MeetingSpeaker::them && line.start < from && line.person)
            earlier = std::max(earlier, *line.person);
    // With people numbered before this stretch, a single voice cannot stand for the whole side, so
    // no lone slot is recorded.
    const auto loneIf = [&](Voice slot) { return earlier == 0 ? slot : std::nullopt; };

    // 6.
    if (outcome.heard <= 1) {
        outcome.reason = "one voice heard";
        undoNumbers(record, from, through, lines, numbering,
                    loneIf(used.empty() ? Voice() : Voice(used.front().voice)));
        return outcome;
    }

    // 7. Voices of words.
    std::vector<Timed> timed;
    for (const auto& word : words)
        if (word.start && word.end && *word.end >= from - 1 && *word.start <= through + 1) timed.push_back(word);
    // The filter above left only words with both times, so reading them here and below is valid.
    // The bisection for each line needs this order.
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return *a.start < *b.start; });
    double longestSpan = 0;
    for (const auto& span : used) longestSpan = std::max(longestSpan, span.end - span.start);
    double longestWord = 0;
    for (const auto& word : timed) longestWord = std::max(longestWord, *word.end - *word.start);
    std::vector<Voice> wordVoices;
    wordVoices.reserve(timed.size());
    for (const auto& word : timed) wordVoices.push_back(voice(*word.start, *word.end, used, longestSpan));
    // Smoothing runs over the whole stretch before it is divided into lines, so a brief change of
    // voice is judged by its neighbours even across a line's edge.
    wordVoices = smooth(wordVoices, timed);

    // 8. Cutting.
    std::vector<Piece> pieces;
    for (auto index : lines) {
        const auto& line = record.segments[index];
        const double low = line.start - 0.05;
        const double high = line.end + 0.05;
        // Words are sorted by start but belong to a line by their middle, so the search steps back
        // by the longest word: with low at 10 and a longest word of 2 s it begins at 8.
        const double searchFrom = low - longestWord;
        auto at =
            std::partition_point(timed.begin(), timed.end(), [&](const Timed& w) { return *w.start < searchFrom; });
        std::vector<Timed> lineWords;
        std::vector<Voice> lineVoices;
        for (; at != timed.end() && *at->start <= high; ++at) {
            const double middle = (*at->start + *at->end) * 0.5;
            if (middle < low || middle > high) continue;
            lineWords.push_back(*at);
            lineVoices.push_back(wordVoices[static_cast<size_t>(at - timed.begin())]);
        }
        auto cutLine = cut(line, lineWords, lineVoices, used);
        if (cutLine.size() >= 2) ++outcome.split;
        for (auto& piece : cutLine) pieces.push_back(std::move(piece));
    }

    // 9. Talk and folding.
    std::map<int64_t, double> talk;
    double total = 0;
    for (const auto& piece : pieces) {
        if (!piece.voice) continue;
        // A piece that is not talk adds 0 s but still enters its voice in the map, so that the
        // voice can be folded.
        const double seconds = isTalk(piece.segment.text) ? piece.segment.end - piece.segment.start : 0;
        talk[*piece.voice] += seconds;
        total += seconds;
    }
    const Voice top = voiceWithMost(talk);  // equal talk: the smallest slot
    // A voice needs 5% of the talk or 1.5 s, whichever is more: 20 s in total asks for 1.5 s, 60 s
    // for 3 s.
    const double threshold = std::max(total * 0.05, 1.5);
    std::set<int64_t> small;
    for (const auto& [slot, seconds] : talk) {
        // The voice with the most talk is never folded, however short the whole stretch is.
        if (slot == top || seconds >= threshold) continue;
        // A voice the person already named is kept: folding it would lose the name they typed.
        if (auto number = numbering.people.find(slot);
            number != numbering.people.end() && record.givenName(number->second))
            continue;
        small.insert(slot);
    }
    outcome.folded = static_cast<int64_t>(small.size());
    for (const auto& entry : talk) outcome.talk.push_back(entry.second);
    std::stable_sort(outcome.talk.begin(), outcome.talk.end(), std::greater<>());

    std::vector<Voice> pieceVoices;
    pieceVoices.reserve(pieces.size());
    for (const auto& piece : pieces) pieceVoices.push_back(piece.voice);
    const auto folded = fold(pieceVoices, small);
    // Collected in the order in which the voices first speak, which becomes the order of new
    // numbers.
    std::vector<int64_t> remaining;
    for (const auto& said : folded)
        if (said && std::find(remaining.begin(), remaining.end(), *said) == remaining.end()) remaining.push_back(*said);
    if (remaining.size() < 2) {
        outcome.reason = "one voice after folding";
        undoNumbers(record, from, through, lines, numbering,
                    loneIf(remaining.empty() ? Voice() : Voice(remaining.front())));
        return outcome;
    }

    // 10. Numbering.
    for (auto slot : remaining)
        if (std::find(numbering.order.begin(), numbering.order.end(), slot) == numbering.order.end())
            numbering.order.push_back(slot);
    // Slots seen in earlier runs keep their place in `order`, and numbers go to those still
    // remaining. With order 2 0 1, slots 0 and 2 remaining and earlier at 3, slot 2 becomes 4 and
    // slot 0 becomes 5. The right side of the assignment is evaluated before people[slot] inserts,
    // so size() does not count the new entry.
    std::map<int64_t, int64_t> people;
    for (auto slot : numbering.order)
        if (std::find(remaining.begin(), remaining.end(), slot) != remaining.end())
            people[slot] = earlier + static_cast<int64_t>(people.size()) + 1;
    const auto numberOf = [&](Voice slot) -> std::optional<int64_t> {
        if (!slot) return std::nullopt;
        auto found = people.find(*slot);
        if (found == people.end()) return std::nullopt;
        return found->second;
    };

    std::vector<MeetingSegment> segments;
    segments.reserve(record.segments.size() + pieces.size());
    // `lines` holds rising indexes, so one moving position is enough to leave out the lines that
    // the pieces replace.
    for (size_t i = 0, next = 0; i < record.segments.size(); ++i) {
        if (next < lines.size() && lines[next] == i) {
            ++next;
            continue;
        }
        segments.push_back(record.segments[i]);
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieces[i].segment.person = numberOf(folded[i]);
        segments.push_back(std::move(pieces[i].segment));
    }
    record.replaceSegments(std::move(segments));

    auto shadow = record.shadow;
    for (auto& line : shadow) {
        if (!isStretchLine(line.segment, from, through)) continue;
        // Shadow lines are not cut into pieces, so the spans alone decide. A folded voice leaves
        // such a line without a number instead of taking a neighbour's.
        auto said = majority(line.segment.start, line.segment.end, used);
        if (said && small.count(*said)) said.reset();
        line.segment.person = numberOf(said);
    }
    record.replaceShadow(std::move(shadow));

    // carry reads the new numbers from `numbering.people` and the old ones from this copy, so both
    // have to be in place before it runs.
    const auto previous = numbering.people;
    numbering.people = people;
    numbering.lone.reset();
    if (people != previous) record.replaceNames(numbering.carry(record.names, previous));

    outcome.people = static_cast<int64_t>(people.size());
    return outcome;
}

// Numbers everything from `from` on in a single run: the Numbering is new and discarded, so no
// slot order or numbers of another run take part.
Outcome number(MeetingRecord& record, double from, const std::vector<Span>& spans, const std::vector<Timed>& words) {
    Numbering numbering;
    return number(record, from, std::numeric_limits<double>::infinity(), spans, words, numbering);
}

bool isNamedAsOne(const MeetingRecord& record) {
    return !record.isInPerson() && record.lastPerson() == 0 && record.givenName(MeetingRecord::otherSide);
}

// A numbered person can be named at any time; the other side as a whole only in a call that is not
// in person and has no numbered people.
bool canName(int64_t number, const MeetingRecord& record) {
    if (number != MeetingRecord::otherSide) return true;
    if (record.isInPerson()) return false;
    return record.lastPerson() == 0;
}

}  // namespace corvane::CallVoices
