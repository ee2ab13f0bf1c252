/*
 * Turns a meeting record into numbered, labelled turns and counts their words. Echoes go first,
 * then the remaining segments are grouped with the timeline's dividers as breaks, and only then
 * are numbers given, so they run without gaps.
 */
#include "Meetings/NumberedTranscript.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/rbbi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

#include "Meetings/MeetingEcho.hpp"
#include "Meetings/MeetingFiles.hpp"
#include "Meetings/MeetingTimeline.hpp"

namespace corvane {

namespace {

// A mark counts for a turn from its start until 30 s after its end: a person marks what was just said.
constexpr double kMarkReach = MeetingRecord::markReach;

}  // namespace

NumberedTranscript::NumberedTranscript(const MeetingRecord& record) {
    std::vector<double> breaks;
    for (const auto& divider : MeetingTimeline::dividers(record)) breaks.push_back(divider.from);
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
        // Both ends count: with the reach of 30 s, a turn from 10 to 20 s is marked by a mark at
        // 50 s. One mark can flag several turns that lie close together.
        for (double mark : record.marks)
            if (turn.start <= mark && mark <= turn.end + kMarkReach) made.marked = true;
        turns.push_back(std::move(made));
    }
}

int64_t NumberedTranscript::words(std::string_view text) {
    if (text.empty()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // Creating an iterator is costly and using it changes its state, so each thread makes one and
    // keeps it. If that fails, every count on the thread is 0.
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (!iterator) return 0;
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The iterator goes on referring to this string, so the string must outlive the loop; the next
    // call sets a new text before it reads.
    iterator->setText(unicode);
    int64_t count = 0;
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
        // The first letter, digit or ideograph settles a segment, so "Hello, world 42!" counts 3.
        for (int32_t at = start; at < end;) {
            UChar32 c = unicode.char32At(at);
            if (u_isalnum(c) || u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC)) {
                ++count;
                break;
            }
            at += U16_LENGTH(c);
        }
    }
    return count;
}

// Counted anew on each call, so it follows changes to turns.
int64_t NumberedTranscript::wordCount() const {
    int64_t total = 0;
    for (const auto& turn : turns) total += words(turn.text);
    return total;
}

}  // namespace corvane
