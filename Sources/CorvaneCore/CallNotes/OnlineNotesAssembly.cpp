/*
 * Turns the online service's draft into meeting notes with a tally of kept and dropped items. The
 * draft's lines are cut to their limits and merged into the ledger, which then builds the notes. A
 * draft by topic has its topics and words checked by the ledger, while a flat one has its key
 * points filtered here against the merged items. On both paths the merge comes before
 * ledger.notes, so that the notes hold the merged lines.
 */
#include "CallNotes/OnlineNotesAssembly.hpp"

#include <algorithm>

#include "CallNotes/MeetingOwners.hpp"
#include "MeetingStore/MeetingText.hpp"

namespace corvane {

namespace {

template <typename T>
std::vector<T> firstOf(const std::vector<T>& list, int64_t limit) {
    const auto count = std::min<size_t>(list.size(), static_cast<size_t>(limit));
    return {list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Whether a key point only says again what an item says: all its stems are the item's, or all
// but one while the shared stems make up most of the item's.
bool repeats(const std::set<std::string>& point, const std::set<std::string>& item) {
    // Without this test an empty point would count as repeated, since nothing of it would be
    // missing.
    if (point.empty() || item.empty()) return false;
    size_t shared = 0;
    for (const auto& stem : point)
        if (item.count(stem)) ++shared;
    const auto missing = point.size() - shared;
    // The item may say more than the point; the point still adds nothing to it.
    if (missing == 0) return true;
    // For an item of five stems, a point that shares four and adds one is a repeat (4 >= 4.0); for
    // an item of six it is not (4 < 4.8).
    return missing == 1 && static_cast<double>(shared) >= 0.8 * static_cast<double>(item.size());
}

std::set<std::string> stemsOf(const std::string& text) { return MeetingText::stems(text, {}); }

}  // namespace

OnlineNotes::Assembled OnlineNotes::notes(const Draft& draft, const MeetingRecord& record) {
    NumberedTranscript transcript(record);
    return notes(draft, MeetingLedger(std::move(transcript), MeetingPeople(record)));
}

// Works on a ledger of its own, taken by value, so merging lines does not change the caller's.
OnlineNotes::Assembled OnlineNotes::notes(const Draft& draft, MeetingLedger ledger) {
    // The id of each turn goes in, so sources are checked against the whole transcript.
    std::set<int64_t> shown;
    for (const auto& turn : ledger.transcript().turns) shown.insert(turn.id);
    // Counted before the cuts, so that items over a limit can be reported as dropped.
    const auto given =
        static_cast<int64_t>(draft.lines.decisions.size() + draft.lines.todos.size() + draft.lines.questions.size());
    Assembled made;

    if (draft.byTopic) {
        MeetingDraft lines;
        lines.todos = firstOf(draft.lines.todos, topicTodoLimit);
        lines.questions = firstOf(draft.lines.questions, questionLimit);
        // The shape keeps decisions inside its topics: flat ones are counted away.
        const auto merged = ledger.add(lines, shown);
        // Three to-dos, one question and two flat decisions, all within their limits, give 6 - 4 =
        // 2: the decisions, which were never copied into `lines`.
        const auto cut = given - static_cast<int64_t>(lines.todos.size() + lines.questions.size());
        auto [topics, topicTally] =
            ledger.checked(draft.topics, shown, static_cast<size_t>(topicLimit), static_cast<size_t>(pointLimit));
        auto words = ledger.checked(draft.words, shown, static_cast<size_t>(wordLimit));
        made.notes =
            ledger.notes(draft.summary, std::vector<MeetingNotes::Item>{}, std::move(topics), std::move(words));
        made.notes.todos =
            MeetingOwners::ordered(made.notes.todos, [](const MeetingNotes::Item& item) { return item.owner; });
        made.notes.setTitle(draft.title);
        // Items cut before the merge are unknown to the ledger's own tally, so they are added to
        // its dropped count here.
        made.tally = {merged.kept + topicTally.kept, merged.dropped + cut + topicTally.dropped};
        return made;
    }

    MeetingDraft lines;
    lines.decisions = firstOf(draft.lines.decisions, decisionLimit);
    lines.todos = firstOf(draft.lines.todos, todoLimit);
    lines.questions = firstOf(draft.lines.questions, questionLimit);
    const auto merged = ledger.add(lines, shown);
    const auto cut = given - static_cast<int64_t>(lines.decisions.size() + lines.todos.size() + lines.questions.size());

    std::vector<std::set<std::string>> existing;
    // Built only to read back the merged lists. Comparing with the draft instead would let an item
    // that the ledger refused push out a key point.
    const auto sofar = ledger.notes(std::nullopt, std::vector<MeetingNotes::Item>{}, {}, {});
    for (const auto* list : {&sofar.todos, &sofar.decisions, &sofar.questions})
        for (const auto& item : *list) existing.push_back(stemsOf(item.text));

    std::vector<MeetingNotes::Item> accepted;
    int64_t droppedPoints = 0;
    for (const auto& point : draft.keyPoints) {
        // Points refused for other reasons take no place, as only accepted ones are measured
        // against the limit. Once it is reached, the rest are counted without being read.
        if (accepted.size() >= static_cast<size_t>(keyPointLimit)) {
            ++droppedPoints;
            continue;
        }
        auto sources = ledger.sources(point.sources, shown);
        auto text = MeetingText::line(point.text);
        // A point needs at least one source that passed the check; sources.front() below relies on
        // it.
        if (sources.empty() || text.empty()) {
            ++droppedPoints;
            continue;
        }
        const auto stems = stemsOf(text);
        const bool repeated = std::any_of(existing.begin(), existing.end(),
                                          [&](const std::set<std::string>& item) { return repeats(stems, item); });
        // Among key points only an equal key makes a repeat, not the looser stem test, and the
        // earlier point is the one kept.
        const auto key = MeetingText::key(text);
        const bool twice = std::any_of(accepted.begin(), accepted.end(), [&](const MeetingNotes::Item& earlier) {
            return MeetingText::key(earlier.text) == key;
        });
        if (repeated || twice) {
            ++droppedPoints;
            continue;
        }
        MeetingNotes::Item item;
        item.text = std::move(text);
        // The point takes the start time of its first source, so this has to run before `sources`
        // is moved into the item.
        for (const auto& turn : ledger.transcript().turns)
            if (turn.id == sources.front()) item.at = turn.start;
        item.sources = std::move(sources);
        accepted.push_back(std::move(item));
    }
    // Counted before the list is moved into the notes on the next line.
    const auto keptPoints = static_cast<int64_t>(accepted.size());
    made.notes = ledger.notes(draft.summary, std::move(accepted), {}, {});
    made.notes.setTitle(draft.title);
    made.tally = {merged.kept + keptPoints, merged.dropped + cut + droppedPoints};
    return made;
}

}  // namespace corvane
