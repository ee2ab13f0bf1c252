/*
 * Builds one time-ordered list of a call from its record: speech turns, jots, pauses and language
 * switches. The switches are worked out first because they also break turns, as unheard gaps do;
 * echoes are removed before turns are made. Each entry gives its own start through at(), which
 * both the sort and the search for a spoken moment rely on. The label functions put switches and
 * pauses into words, with the caller's clock for the times.
 */
#include "MeetingStore/MeetingTimeline.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/MeetingEcho.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "Text/Localization.hpp"

namespace corvane::MeetingTimeline {

namespace {

// At equal times a switch comes first, then speech, jots and pauses.
int kindOrder(const Entry& entry) {
    // These are positions in the variant, so reordering its alternatives would change the sort
    // without a compile error.
    switch (entry.value.index()) {
        case 3:
            return 0;
        case 0:
            return 1;
        case 1:
            return 2;
        default:
            return 3;
    }
}

}  // namespace

double Entry::at() const {
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Speech>)
                return v.turn.start;
            else if constexpr (std::is_same_v<T, MeetingJot>)
                return v.at;
            else if constexpr (std::is_same_v<T, MeetingPause>)
                return v.start;
            else
                return v.from;
        },
        value);
}

std::vector<MeetingListening> dividers(const MeetingRecord& record) {
    std::vector<MeetingListening> result;
    std::set<MeetingSpeaker> seen;
    std::optional<std::string> last;
    for (const auto& listening : record.listenings) {
        // A speaker's first listening is a starting language, not a switch, and does not set
        // `last`.
        if (seen.insert(listening.speaker).second) continue;
        std::string code = CallLanguageFollow::code(listening.language).value_or(listening.language);
        // `last` is shared by all speakers: when two of them switch to the same language in turn,
        // one divider stands for both. An unrecognised language is compared as written.
        if (!(last && *last == code)) result.push_back(listening);
        last = code;
    }
    return result;
}

std::vector<Entry> entries(const MeetingRecord& record, std::optional<int> longest) {
    auto switches = dividers(record);
    std::vector<double> breaks;
    for (const auto& s : switches) breaks.push_back(s.from);
    // A turn ends where something went unheard: the words after the gap are not the same breath.
    for (const auto& gap : record.unheard) breaks.push_back(gap.start);
    // Two lists were appended one after the other, so the times are not yet in order.
    std::sort(breaks.begin(), breaks.end());
    auto turns = MeetingFiles::turns(MeetingEcho::removingEchoes(record.segments), breaks, longest);

    std::vector<Entry> list;
    for (auto& turn : turns) {
        bool marked = std::any_of(record.marks.begin(), record.marks.end(), [&](double mark) {
            // A mark also reaches back: it counts for a turn that ended up to markReach before it,
            // so one mark can flag several turns.
            return turn.start <= mark && mark - MeetingRecord::markReach <= turn.end;
        });
        list.push_back(Entry{Entry::Speech{std::move(turn), marked}});
    }
    for (const auto& jot : record.jots) list.push_back(Entry{jot});
    for (const auto& pause : record.pauses) list.push_back(Entry{pause});
    for (const auto& s : switches) list.push_back(Entry{s});
    // Entries equal in time and kind keep the order in which they were added.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        if (a.at() != b.at()) return a.at() < b.at();
        return kindOrder(a) < kindOrder(b);
    });
    return list;
}

std::vector<Entry> shown(const MeetingRecord& record) { return entries(record, longestShown); }

std::optional<size_t> spoken(double seconds, const std::vector<Entry>& entries) {
    std::optional<size_t> first, found;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isSpeech()) continue;
        if (!first) first = i;
        // Rounding the start down lets second 12 find a turn that begins at 12.7. The last match
        // wins, so the entries must be in time order; a time before all speech gives the first
        // turn, and a list without speech gives nothing.
        if (std::floor(entries[i].at()) <= seconds) found = i;
    }
    return found ? found : first;
}

std::string languageLabel(const MeetingListening& listening, const ClockText& clock, std::string_view language) {
    auto name = CallLanguageFollow::shownName(listening.language, language).value_or(listening.language);
    return l10n::tr("%@ from %@", {name, clock(listening.from)});
}

std::string pauseLabel(const MeetingPause& pause, const ClockText& clock) {
    // A pause without an end shows only its start.
    if (!pause.end) return l10n::tr("Paused from %@", {clock(pause.start)});
    return l10n::tr("Paused %@\u2013%@", {clock(pause.start), clock(*pause.end)});
}

}  // namespace corvane::MeetingTimeline
