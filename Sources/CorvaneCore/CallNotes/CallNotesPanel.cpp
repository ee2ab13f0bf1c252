/*
 * Prepares the texts a call notes panel shows, from the record, the written notes and the state of
 * the recording flow. The ready overloads feed one another: the writer's state is looked at first,
 * then the notes, then the word count, and the result decides whether a ready notice is made.
 * Summary, to-dos and recent lines are each cut to a number the caller gives. Nothing is stored
 * between calls, so each result depends on the arguments, the fixed limits and, for translated
 * text, the current language.
 */
#include "CallNotes/CallNotesPanel.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "Island/IslandNeighbours.hpp"
#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/MeetingEcho.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingText.hpp"
#include "MeetingStore/MeetingTimeline.hpp"
#include "MeetingStore/NumberedTranscript.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

using l10n::tr;

std::string CallNotesPanel::headsUp() { return tr("Heads up: I'm taking notes of this call. No recording is kept."); }
std::string CallNotesPanel::roomHeadsUp() {
    return tr("Let everyone in the room know you're taking notes. No audio is kept.");
}
std::string CallNotesPanel::stoppedBySleep() { return tr("Stopped when the computer went to sleep."); }
std::string CallNotesPanel::tooLittleSaid() { return CallNotesGlance::tooLittleSaidText(); }
std::string CallNotesPanel::notesLater() { return CallNotesGlance::laterText(); }
std::string CallNotesPanel::notWritten() { return CallNotesGlance::notWrittenText(); }

CallNotesPanel::Notice CallNotesPanel::notWrittenNotice(const std::string& sentence) {
    return Notice{tr("Call notes not written"), sentence};
}
std::string CallNotesPanel::marked() { return tr("Marked the last %lld seconds", {markedSeconds}); }

// No count below one is shown, so the caller gets nullopt instead of a text saying zero.
std::optional<std::string> CallNotesPanel::jotted(int64_t count) {
    if (count < 1) return std::nullopt;
    return l10n::trPlural("%lld jotted", "%lld jotted", count);
}

std::optional<std::string> CallNotesPanel::Todos::moreLine() const {
    if (more < 1) return std::nullopt;
    return tr("+%lld more", {static_cast<long long>(more)});
}

bool CallNotesPanel::showsHeadsUp(Date notesSince, Date now) { return now.secondsSince(notesSince) < headsUpWindow; }

bool CallNotesPanel::offersMark(const MeetingNotesFlow& flow) {
    return std::holds_alternative<MeetingNotesFlow::Phase::Recording>(flow.phase().value) && !flow.pausedSince();
}

std::string CallNotesPanel::clock(double seconds) { return MeetingFiles::clock(seconds); }

// Notes whose summary is the tooLittle sentence count as no notes, although they are not empty.
bool CallNotesPanel::hasNotes(const std::optional<MeetingNotes>& notes) {
    return notes && !notes->isEmpty() && notes->summary != MeetingNotes::tooLittle;
}

// Existing notes win over the word count, so a very short call with notes is still Ready::notes. A
// call with enough words gives Ready::notes even when notes is empty.
CallNotesPanel::Ready CallNotesPanel::ready(int64_t words, const std::optional<MeetingNotes>& notes) {
    if (hasNotes(notes)) return Ready::notes;
    return words < tooLittleWords ? Ready::tooLittleSaid : Ready::notes;
}

CallNotesPanel::Ready CallNotesPanel::ready(const MeetingRecord& record, const std::optional<MeetingNotes>& notes) {
    return ready(NumberedTranscript(record).wordCount(), notes);
}

CallNotesPanel::Ready CallNotesPanel::ready(const MeetingRecord& record, const std::optional<MeetingNotes>& notes,
                                            const std::optional<MeetingNotesWriter>& writer) {
    // This comes before the notes are looked at: while the writer says there are none yet, the
    // answer is later, whatever notes holds.
    if (writer && writer->noNotesYet) return Ready::later;
    return ready(record, notes);
}

std::optional<CallNotesPanel::Notice> CallNotesPanel::readyNotice(const MeetingRecord& record, Ready ready,
                                                                  int64_t todos, const CallsCard::Calendar& calendar) {
    if (ready != Ready::notes) return std::nullopt;
    std::vector<std::string> parts;
    // A call without an end time has no span to show. If there is no to-do text either, the body
    // falls back to the invitation to click.
    if (record.endedAt) parts.push_back(CallsCard::span(record.startedAt, *record.endedAt, calendar));
    if (auto count = CallsCard::todos(todos)) parts.push_back(*count);
    std::string body;
    for (const auto& part : parts) body += (body.empty() ? "" : " \u00B7 ") + part;
    if (body.empty()) body = tr("Click to read them.");
    return Notice{tr("Call notes ready"), body};
}

std::string CallNotesPanel::summaryLead(std::string_view summary, int64_t sentences) {
    auto cleaned = MeetingText::clean(summary);
    if (sentences <= 0 || cleaned.empty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
    // Without a sentence iterator the whole cleaned summary is returned, so the text is longer
    // than asked but not lost.
    if (!iterator || U_FAILURE(status)) return cleaned;
    auto unicode = icu::UnicodeString::fromUTF8(cleaned);
    iterator->setText(unicode);
    iterator->first();
    // Starts at the full length, so a summary with fewer sentences than asked comes back whole.
    // The iterator's positions count UTF-16 units, which is why the cut is made on the
    // UnicodeString and not on the UTF-8 text.
    int32_t end = unicode.length();
    int64_t seen = 0;
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
        // For "Ann called. Bob agreed. They left." and two sentences, the second boundary lies
        // just before "They"; the space in front of it is trimmed at the end.
        if (++seen == sentences) {
            end = at;
            break;
        }
    }
    std::string out;
    unicode.tempSubString(0, end).toUTF8String(out);
    return text::trimmed(out);
}

CallNotesPanel::Todos CallNotesPanel::todos(const std::vector<MeetingNotes::Item>& items, int64_t shown) {
    Todos result;
    const auto count = static_cast<int64_t>(items.size());
    // A negative shown lists nothing and a large one lists everything. With five items and shown
    // at 3, three lines are listed and more is 2.
    const int64_t listed = std::clamp<int64_t>(shown, 0, count);
    for (int64_t i = 0; i < listed; ++i) {
        const auto& item = items[static_cast<size_t>(i)];
        auto line = MeetingText::clean(item.text);
        // One closing full stop is dropped so that an owner can follow: "Send the draft." with
        // owner Ann becomes "Send the draft — Ann". A text ending in ".." or "..." keeps its dots.
        if (line.ends_with(".") && !line.ends_with("..")) line.pop_back();
        line = MeetingText::trimmedSpaces(line);
        if (item.owner) {
            auto owner = MeetingText::clean(*item.owner);
            if (!owner.empty()) line += " \u2014 " + owner;
        }
        result.lines.push_back(std::move(line));
    }
    result.more = std::max<int64_t>(0, count - listed);
    return result;
}

std::vector<CallNotesPanel::Line> CallNotesPanel::recentLines(const MeetingRecord& record, int64_t count) {
    const auto& all = record.segments;
    if (count <= 0 || all.empty()) return {};
    // Echoes are judged against the other side's lines around them, so the window reaches back
    // over lines that could still be heard again at its first line.
    const size_t want = static_cast<size_t>(std::min<int64_t>(3 * count, static_cast<int64_t>(all.size())));
    // With 20 segments and a count of 4, the window starts at index 8, leaving 12 candidates,
    // before it is widened backwards.
    size_t first = all.size() - want;
    const double reach = all[first].start - MeetingEcho::window;
    while (first > 0 && all[first - 1].end >= reach) --first;
    std::vector<MeetingSegment> window(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    // Echoes go before the cut to count, so they don't use up places that real lines could fill.
    auto kept = MeetingEcho::removingEchoes(window);
    if (kept.size() > static_cast<size_t>(count))
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(count));

    // Built one for one from kept, so index i means the same line in both when the dividers are
    // merged in.
    std::vector<Line> lines;
    for (const auto& each : kept) lines.push_back({record.label(each), MeetingText::oneLine(each.text), false});

    const auto language = l10n::currentLanguage();
    auto dividers = MeetingTimeline::dividers(record);
    const size_t keptCount = kept.size();
    // Positions are counted in kept lines; dividers inserted so far shift later indices.
    std::vector<std::pair<size_t, Line>> inserts;
    for (size_t n = dividers.size(); n-- > 0;) {
        const auto& divider = dividers[n];
        // Stays at keptCount when no kept line starts at or after the divider, which puts the
        // divider below the last line.
        size_t position = keptCount;
        for (size_t i = 0; i < keptCount; ++i)
            if (kept[i].start >= divider.from) {
                position = i;
                break;
            }
        bool insert;
        // The latest divider tells which language is in force, so it also shows at the top or the
        // bottom. It is left out when it would stand above all kept lines and the newest of them
        // starts more than dividerReach after it. The keptCount test must come first, because
        // kept.back() needs a line.
        if (n + 1 == dividers.size()) {
            insert = keptCount == 0 || !(position == 0 && kept.back().start - divider.from > dividerReach);
        } else {
            // An earlier divider matters only as a change between two visible lines, so one at
            // either edge is skipped.
            insert = position > 0 && position < keptCount;
        }
        if (!insert) continue;
        auto name = CallLanguageFollow::shownName(divider.language, language).value_or(divider.language);
        inserts.push_back({position, Line{"", tr("%@ from %@", {name, MeetingFiles::clock(divider.from)}), true}});
    }
    // Dividers at the same position keep their time order: oldest first.
    std::vector<Line> merged;
    size_t next = 0;
    std::vector<std::pair<size_t, Line>> ordered(inserts.rbegin(), inserts.rend());
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Runs one step past the last line so that dividers placed at keptCount are still added.
    for (size_t i = 0; i <= keptCount; ++i) {
        while (next < ordered.size() && ordered[next].first == i) merged.push_back(ordered[next++].second);
        if (i < keptCount) merged.push_back(lines[i]);
    }
    // Dividers take places too, so the oldest spoken lines give way: three lines and one divider
    // with a count of 3 lose the first spoken line. Dividers are never removed, so the result can
    // exceed count when nothing else is left.
    while (static_cast<int64_t>(merged.size()) > count) {
        auto line = std::find_if(merged.begin(), merged.end(), [](const Line& l) { return !l.isDivider; });
        if (line == merged.end()) break;
        merged.erase(line);
    }
    return merged;
}

}  // namespace corvane
