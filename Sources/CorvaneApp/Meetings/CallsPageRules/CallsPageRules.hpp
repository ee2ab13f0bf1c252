#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CallNotes/CallNotesOffers.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingPage.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

// The two tabs of a call on the Calls page, and their names as the page's links and marks spell
// them.
enum class CallsPageTab { notes, transcript };
std::string_view toString(CallsPageTab tab);
std::optional<CallsPageTab> parseCallNotesTab(std::string_view text);

// The colour a piece of the Calls page takes, as a name the views resolve against the theme and
// the calls look.
enum class CallsTint {
    textPrimary,
    textSecondary,
    textTertiary,
    summaryText,
    yours,
    todoText,
    decisions,
    questions,
    keyPoints,
    topics,
    words,
};

// The look of one card of a notes page, chosen by its section heading (compared exactly).
struct CallNotesCardLook {
    enum class Kind { summary, yours, todos, words, list, loose };
    Kind kind = Kind::loose;
    std::optional<std::string> symbol;
    CallsTint tint = CallsTint::textSecondary;

    explicit CallNotesCardLook(const std::optional<std::string>& heading);
    bool operator==(const CallNotesCardLook&) const = default;
};

// The card and closing rules of a notes page.
namespace CallNotesCardRules {

struct OwnerGroup {
    std::optional<std::string> owner;
    std::vector<MeetingPage::Placed> lines;
    bool operator==(const OwnerGroup&) const = default;
};

// A to-do card's lines by the lead name of their owner: "You", other names in the order they first
// appear, "Everyone", then every line that names nobody (paragraphs and sub-headings too); none
// when no line names an owner.
std::optional<std::vector<OwnerGroup>> byPerson(const std::vector<MeetingPage::Placed>& lines);

// Whether a paragraph of the closing lines begins with a footer of notes written on this computer.
bool onThisComputer(const std::vector<MeetingPage::Placed>& closing);

}  // namespace CallNotesCardRules

// What the Notes tab of one call shows, in order.
namespace CallNotesPageRules {

struct Waiting {
    std::string title;
    std::string detail;
    bool operator==(const Waiting&) const = default;
};
struct Notice {
    CallNotesNotice notice;
    bool operator==(const Notice&) const = default;
};
struct NoModel {
    CallNotesOffers::Empty kind;
    bool operator==(const NoModel&) const = default;
};
struct Card {
    MeetingPage::Card card;
    bool operator==(const Card&) const = default;
};
struct Closing {
    std::vector<MeetingPage::Placed> lines;
    bool operator==(const Closing&) const = default;
};
using Piece = std::variant<Waiting, Notice, NoModel, Card, Closing>;

// The waiting message without a page; else the notices, the no-model page when the offers say so,
// the cards, and the closing block unless the no-model page stands in for it.
std::vector<Piece> pieces(const MeetingRecord& record, const std::optional<std::string>& page,
                          const CallNotesOffers& offers, std::string_view timeZone);

}  // namespace CallNotesPageRules

// The small texts and choices of the Calls page's views.
namespace CallsPageRules {

// A call row's second line: "9:30 AM · 42 min", or "9:30 AM · now" without an end to show.
std::string subline(const MeetingRecord& record, const CallsCard::Calendar& calendar);

// One item of the header's meta line.
struct MetaItem {
    std::string symbol;
    std::string text;
    bool operator==(const MetaItem&) const = default;
};
// Day and time, length (so far while live, "now" without an end), and "From a recording".
std::vector<MetaItem> meta(const MeetingRecord& record, bool live, Date now, const CallsCard::Calendar& calendar);

// The header's tools, in order.
enum class ToolKind { namePeople, copy, openWindow, reveal };
enum class ToolTone { quiet, take, live };
struct Tool {
    ToolKind kind;
    std::string title;
    std::string symbol;
    ToolTone tone;
    std::optional<std::string> confirmation;
    bool operator==(const Tool&) const = default;
};
std::vector<Tool> tools(const MeetingRecord& record, bool live, bool hasLiveHooks);
// The same, for a caller that knows already whether any voice of the other side spoke.
std::vector<Tool> tools(const MeetingRecord& record, bool live, bool hasLiveHooks, bool hasVoices);
// Whether a tool shows as an icon only in a form: `compact` for every tool but "Name people",
// `nameCompact` for that one.
bool toolIsCompact(ToolKind kind, bool compact, bool nameCompact);

// The three forms of the tool row, widest first: (compact, nameCompact).
struct ToolForm {
    bool compact = false;
    bool nameCompact = false;
    bool operator==(const ToolForm&) const = default;
};
inline constexpr ToolForm toolForms[3] = {{false, false}, {true, false}, {true, true}};
// The first form whose width fits `room` (the last when none does).
size_t toolForm(const double (&widths)[3], double room);

// The newest line of a live call reads "just now" until 15 s after it ended.
// A call's title or a voice's name as a row, the header or the transcript lays it out: its first
// `longestShownName` characters, cut with "…". Qt lays out and hands the accessibility tree the
// whole of a label's text, so a name of megabytes would stop the page for seconds.
inline constexpr size_t longestShownName = 300;
std::string shownName(std::string_view text);

inline constexpr double justNowFor = 15;
bool justNow(const MeetingRecord& record, const MeetingSegment& segment, Date now);
// The time label of a spoken turn: its start, with " · just now" when asked.
std::string turnTime(const MeetingRecord& record, const MeetingSegment& segment, bool justNow,
                     const CallsCard::Calendar& calendar);

// One row of a recording's "Heard so far": the fixed speaker label, the line's time (a clock time
// once the recording's start is known, else the elapsed time) and its text.
struct HeardRow {
    std::string speaker;
    std::string time;
    std::string text;
    bool operator==(const HeardRow&) const = default;
};
inline constexpr size_t heardShown = 6;
std::vector<HeardRow> heard(const std::vector<MeetingSegment>& lines, std::optional<Date> startedAt,
                            const CallsCard::Calendar& calendar);

}  // namespace CallsPageRules
}  // namespace corvane
