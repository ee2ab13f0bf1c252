/*
 * Turns a recorded call into numbered turns, reads turn numbers back from text, and packs the
 * turns into chunks of bounded length. The constructor drops echoes, groups segments and numbers
 * the result from 1; chunks() makes one line of each turn and hands them to pack(), which cuts
 * overlong lines with pieces() and then spreads them with packingPass(). A cut turn keeps its id
 * and prefix on each piece, so a citation still leads to the whole turn. halved() splits a chunk
 * further by the same means.
 */
#include "MeetingStore/NumberedTranscript.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/rbbi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

#include "MeetingStore/MeetingEcho.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingTimeline.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

// A mark counts for a turn from its start until 30 s after its end: a person marks what was just said.
constexpr double kMarkReach = MeetingRecord::markReach;

}  // namespace

NumberedTranscript::NumberedTranscript(const MeetingRecord& record) {
    std::vector<double> breaks;
    for (const auto& divider : MeetingTimeline::dividers(record)) breaks.push_back(divider.from);
    // Echoes go before grouping and numbering. Removing turns afterwards would leave gaps in the
    // ids, and turn() finds a turn by its position.
    auto grouped = MeetingFiles::turns(MeetingEcho::removingEchoes(record.segments), breaks, std::nullopt);
    int64_t id = 0;
    for (const auto& turn : grouped) {
        Turn made;
        made.id = ++id;
        made.speaker = turn.speaker;
        made.label = record.voiceLabel(turn);
        made.start = turn.start;
        made.end = turn.end;
        made.text = turn.text;
        // Both ends count: with a reach of 30 s, a turn from 10 to 40 is marked by a mark at 70
        // but not at 71. One mark can fall to several turns when the next one starts within the
        // reach.
        for (double mark : record.marks)
            if (turn.start <= mark && mark <= turn.end + kMarkReach) made.marked = true;
        turns.push_back(std::move(made));
    }
}

int64_t NumberedTranscript::words(std::string_view text) { return static_cast<int64_t>(text::wordCount(text)); }

// Counts the spoken text only; tags, clock times and labels are left out.
int64_t NumberedTranscript::wordCount() const {
    int64_t total = 0;
    for (const auto& turn : turns) total += words(turn.text);
    return total;
}

}  // namespace corvane

namespace corvane {

std::string NumberedTranscript::tag(int64_t id) { return "S" + std::to_string(id); }

std::string NumberedTranscript::Turn::tag() const { return NumberedTranscript::tag(id); }

// This text is repeated on each piece of a cut turn and counts against the chunk budget, so a
// longer prefix leaves less room for speech.
std::string NumberedTranscript::Turn::prefix() const {
    std::string made = "[" + tag() + " " + MeetingFiles::clock(start) + " " + label;
    if (marked) made += ", marked";
    return made + "]";
}

std::string NumberedTranscript::Turn::line() const { return prefix() + " " + text; }

// Relies on turn n standing at index n - 1. The constructor from a record ensures this; the one
// taking ready-made turns does not check it.
std::optional<NumberedTranscript::Turn> NumberedTranscript::turn(int64_t id) const {
    if (id < 1 || id > static_cast<int64_t>(turns.size())) return std::nullopt;
    return turns[static_cast<size_t>(id - 1)];
}

namespace {

bool isTrimmedAtEnds(UChar32 c) { return u_isUWhiteSpace(c) || u_ispunct(c); }

// Decimal ASCII digits to a positive number; nothing for an empty run, a zero or an overflow.
std::optional<int64_t> positiveNumber(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        // Tests before multiplying, because signed overflow is undefined. After 922337203685477580
        // a digit 7 still fits, giving exactly INT64_MAX, while an 8 is refused.
        if (value > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1) return std::nullopt;
    return value;
}

}  // namespace

// Trims blanks and punctuation from both ends, then reads either "S" with digits or digits alone.
// The forms differ in strictness: "S12, S13" reads 12 because a comma ends the run, but "12, 13"
// reads nothing since bare digits must fill the whole text.
std::optional<int64_t> NumberedTranscript::id(std::string_view text) {
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    int32_t begin = 0;
    int32_t end = unicode.length();
    while (begin < end && isTrimmedAtEnds(unicode.char32At(begin))) begin += U16_LENGTH(unicode.char32At(begin));
    // Steps back by whole code points, so a surrogate pair at the end is never tested or cut in
    // half.
    while (end > begin) {
        int32_t last = unicode.moveIndex32(end, -1);
        if (!isTrimmedAtEnds(unicode.char32At(last))) break;
        end = last;
    }
    // Text of nothing but blanks and punctuation ends here, which also guarantees that trimmed[0]
    // exists below.
    if (begin >= end) return std::nullopt;
    std::string trimmed;
    unicode.tempSubStringBetween(begin, end).toUTF8String(trimmed);
    if (trimmed[0] == 'S' || trimmed[0] == 's') {
        size_t run = 1;
        while (run < trimmed.size() && trimmed[run] >= '0' && trimmed[run] <= '9') ++run;
        // A letter or any kind of numeral right after the digits means this is another word, not a
        // tag: "S12a" and "S12½" read nothing. The character is decoded from UTF-8 because it may
        // take several bytes.
        if (run < trimmed.size()) {
            UChar32 next = 0;
            int32_t at = static_cast<int32_t>(run);
            U8_NEXT(reinterpret_cast<const uint8_t*>(trimmed.data()), at, static_cast<int32_t>(trimmed.size()), next);
            if (u_isalpha(next) || u_isdigit(next) || u_hasBinaryProperty(next, UCHAR_ALPHABETIC) ||
                (U_GET_GC_MASK(next) & U_GC_N_MASK) != 0)
                return std::nullopt;
        }
        return positiveNumber(std::string_view(trimmed).substr(1, run - 1));
    }
    return positiveNumber(trimmed);
}

std::vector<TranscriptChunk> NumberedTranscript::chunks(size_t budget) const {
    std::vector<TranscriptChunk::Line> lines;
    lines.reserve(turns.size());
    for (const auto& turn : turns) lines.emplace_back(turn);
    return TranscriptChunk::pack(lines, budget);
}

TranscriptChunk::Line::Line(const NumberedTranscript::Turn& turn)
    : id(turn.id), start(turn.start), end(turn.end), prefix(turn.prefix()), body(turn.text) {}

std::string TranscriptChunk::Line::text() const { return prefix + " " + body; }

// Fills each piece with words up to the room left beside the prefix. Cutting collapses runs of
// blanks to one, whereas a line that fits is returned untouched.
std::vector<TranscriptChunk::Line> TranscriptChunk::pieces(const Line& line, size_t budget) {
    if (text::length(line.text()) <= budget) return {line};
    size_t prefixLength = text::length(line.prefix);
    size_t room = budget > prefixLength + 1 ? budget - prefixLength - 1 : 0;
    // The floor of 40 keeps the cutting loop moving when the prefix uses up the budget; a piece
    // may then be longer than the budget.
    room = std::max<size_t>(40, room);

    std::vector<std::string> emitted;
    std::string piece;
    size_t pieceLength = 0;
    size_t from = 0;
    const std::string& body = line.body;
    while (from < body.size()) {
        size_t blank = body.find(' ', from);
        if (blank == std::string::npos) blank = body.size();
        std::string word = body.substr(from, blank - from);
        from = blank + 1;
        if (word.empty()) continue;
        size_t wordLength = text::length(word);
        if (!piece.empty() && pieceLength + 1 + wordLength > room) {
            emitted.push_back(std::move(piece));
            piece.clear();
            pieceLength = 0;
        }
        // The piece is empty here, since a word longer than the room has just forced it out. With
        // a budget of 300 and a prefix of 13 the room is 286, so a word of 600 gives 286, 286 and
        // a rest of 28 that starts the next piece.
        while (wordLength > room) {
            emitted.push_back(text::prefix(word, room));
            word = text::suffix(word, wordLength - room);
            wordLength -= room;
        }
        if (!piece.empty()) {
            piece += ' ';
            ++pieceLength;
        }
        piece += word;
        pieceLength += wordLength;
    }
    if (!piece.empty()) emitted.push_back(std::move(piece));

    std::vector<Line> made;
    made.reserve(emitted.size());
    for (auto& body : emitted) made.emplace_back(line.id, line.start, line.end, line.prefix, std::move(body));
    return made;
}

namespace {

// One greedy pass aiming at the given number of parts. It may return more chunks than that when
// the budget forces extra cuts, which pack() checks for.
std::vector<TranscriptChunk> packingPass(const std::vector<TranscriptChunk::Line>& lines,
                                         const std::vector<size_t>& lengths, size_t budget, size_t parts,
                                         size_t total) {
    std::vector<TranscriptChunk> closed;
    if (lines.empty()) return closed;
    TranscriptChunk current;
    size_t size = 0;
    size_t done = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t length = lengths[i];
        size_t g = closed.size();
        // Closes a chunk once the middle of the next line lies past the chunk's even share. With a
        // total of 1000 in 2 parts the share ends at 500: after 400, a line of 299 has its middle
        // at 550 and opens the second chunk, while one of 99 has it at 450 and stays. The last
        // part has no such target, only the budget.
        bool pastTarget = g + 1 < parts && (g + 1) * total / parts < done + (length + 1) / 2;
        if (!current.lines.empty() && (pastTarget || size + 1 + length > budget)) {
            closed.push_back(std::move(current));
            current = {};
            size = 0;
        }
        // The extra 1 is the line feed that text() puts between lines.
        size += current.lines.empty() ? length : 1 + length;
        current.lines.push_back(lines[i]);
        done += length + 1;
    }
    closed.push_back(std::move(current));
    return closed;
}

}  // namespace

std::vector<TranscriptChunk> TranscriptChunk::pack(const std::vector<Line>& lines, size_t budget) {
    budget = std::max(budget, leastBudget);
    std::vector<Line> pieced;
    for (const auto& line : lines)
        for (auto& piece : pieces(line, budget)) pieced.push_back(std::move(piece));
    std::vector<size_t> lengths;
    lengths.reserve(pieced.size());
    size_t total = 0;
    for (const auto& line : pieced) {
        lengths.push_back(text::length(line.text()));
        total += lengths.back() + 1;
    }
    // Rounds up: a total of 9700 with a budget of 4800 starts at 3 parts.
    size_t parts = std::max<size_t>(1, (total + budget - 1) / budget);
    auto chunks = packingPass(pieced, lengths, budget, parts, total);
    // Each retry aims at smaller shares, so the lines spread evenly instead of leaving a short
    // last chunk. It ends because a chunk holds at least one line, so there can't be more chunks
    // than lines.
    while (chunks.size() > parts) {
        ++parts;
        chunks = packingPass(pieced, lengths, budget, parts, total);
    }
    return chunks;
}

double TranscriptChunk::start() const { return lines.empty() ? 0 : lines.front().start; }

// Turns may overlap, so the last line needn't be the one that ends latest.
double TranscriptChunk::end() const {
    if (lines.empty()) return 0;
    double latest = lines.front().end;
    for (const auto& line : lines) latest = std::max(latest, line.end);
    return latest;
}

// Pieces of one cut turn share an id and count once.
std::set<int64_t> TranscriptChunk::ids() const {
    std::set<int64_t> made;
    for (const auto& line : lines) made.insert(line.id);
    return made;
}

std::string TranscriptChunk::text() const {
    std::string made;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) made += '\n';
        made += lines[i].text();
    }
    return made;
}

std::vector<TranscriptChunk> TranscriptChunk::halved() const {
    size_t total = text::length(text());
    size_t n = lines.size();
    if (n < 2) {
        if (n == 0) return {};
        // From 598 up, half plus one is at least 300, the least budget. A single line of 300 or
        // less therefore comes back as one unchanged chunk, and calling again won't shrink it.
        return pack(lines, total <= 597 ? leastBudget : total / 2 + 1);
    }
    size_t sum = 0;
    size_t walked = 0;
    for (const auto& line : lines) {
        sum += text::length(line.text()) + 1;
        ++walked;
        if (sum >= total / 2) break;
    }
    // Keeps at least one line on each side. Lines of 100, 100 and 500 reach half of 702 only at
    // the third, so the split is pulled back to 2.
    size_t split = std::min(std::max<size_t>(walked, 1), n - 1);
    TranscriptChunk first;
    TranscriptChunk second;
    first.lines.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(split));
    second.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(split), lines.end());
    return {first, second};
}

}  // namespace corvane
