#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingRecord.hpp"

// The Calls page's small rules on plain values: which calls a search finds, whether a call's voices
// can be named, the order voice names are compared in, calls grouped by day, the Markdown of a
// transcript for the clipboard, and what is said after notes were asked to be written again.
// Pure functions, safe on any thread.
namespace corvane::CallsLibraryRules {

// Every word of `search` (split at white space) occurs in the call's shown title, its notes page,
// one of its spoken lines or one of its jots, ignoring case and diacritics; no words match all.
// A keystroke searches every call again, so a title, line or jot is searched in its first
// `longestSearchedLine` bytes and the notes page in its first `longestSearchedPage` bytes: a call
// with a line of megabytes costs no more than one of a sane length.
inline constexpr size_t longestSearchedLine = 64 * 1024;
inline constexpr size_t longestSearchedPage = 256 * 1024;
bool matches(std::string_view search, const MeetingRecord& record, const std::optional<std::string>& page);
// The call's searched texts folded once; CallsCard::matches on its needles answers as `matches` does.
CallsCard::SearchText searchText(const MeetingRecord& record, const std::optional<std::string>& page);

// An ended call with at least one numbered voice.
bool canName(const MeetingRecord& record);

// By voice number, lowest first; names of one voice keep their order.
std::vector<MeetingVoiceName> sorted(std::vector<MeetingVoiceName> names);

// One day of calls: the day's first instant, its heading and the positions of its calls in the
// list given to `days`.
struct DayGroup {
    Date day;
    std::string heading;
    std::vector<size_t> calls;

    bool operator==(const DayGroup&) const = default;
};

// The calls (given by their start times, in the order shown) grouped by the day they started;
// groups in the order of their first call, calls in their order within a group.
std::vector<DayGroup> days(const std::vector<Date>& starts, Date now, const CallsCard::Calendar& calendar);

// The transcript as Markdown blocks, one per entry, a blank line between them and none at the end:
// "**label** · 2:05 PM", a line break and the escaped text for speech and jots; "_pause_" and
// "_language switch_" lines. `language` names the switches' languages. Empty without entries.
std::string markdownTranscript(const MeetingRecord& record, const CallsCard::Calendar& calendar,
                               std::string_view language);

// What a request to write a call's notes again online came to.
enum class RedoOutcome {
    written,
    offline,
    failed,
    notSentSettingOff,
    notSentTooLittleSaid,
    notSentTooLong,
    notSentOffline,
    notSentOther,  // the hidden switch, no credential, no server
};

// The sentence shown under the rewrite button after an outcome; none once the notes were written.
std::optional<std::string> redoneSentence(RedoOutcome outcome);

}  // namespace corvane::CallsLibraryRules
