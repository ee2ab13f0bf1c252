/*
 * Turns a call's record, its notes page and the caller's flags into plain values that say what to
 * show, building no widgets and keeping no state between calls. For the Notes tab, the page is
 * parted into notices, cards and closing lines, which come back as an ordered list of pieces, or
 * as one waiting message while there is no page. Card looks come from a fixed table keyed by
 * section heading. The remaining functions build the short texts, the tool list and the newest
 * lines heard. Times are worked out from offsets in seconds against the start of the call.
 */
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "CallNotes/MeetingOwners.hpp"
#include "CallWatch/CallLive.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

struct LookRow {
    std::string_view heading;
    CallNotesCardLook::Kind kind;
    std::string_view symbol;
    CallsTint tint;
};

// The headings are the constants of MeetingFiles, so a card finds its look only while the page
// spells its heading exactly as they do. Several rows share the kind `list` and differ just in
// symbol and tint.
constexpr std::array<LookRow, 8> kLooks = {{
    {MeetingFiles::summaryHeading, CallNotesCardLook::Kind::summary, "sparkles", CallsTint::summaryText},
    {MeetingFiles::yourNotesHeading, CallNotesCardLook::Kind::yours, "pencil", CallsTint::yours},
    {MeetingFiles::todosHeading, CallNotesCardLook::Kind::todos, "checklist", CallsTint::todoText},
    {MeetingFiles::decisionsHeading, CallNotesCardLook::Kind::list, "checkmark.seal.fill", CallsTint::decisions},
    {MeetingFiles::questionsHeading, CallNotesCardLook::Kind::list, "questionmark.bubble.fill", CallsTint::questions},
    {MeetingFiles::keyPointsHeading, CallNotesCardLook::Kind::list, "lightbulb.fill", CallsTint::keyPoints},
    {MeetingFiles::topicsHeading, CallNotesCardLook::Kind::list, "list.number", CallsTint::topics},
    {MeetingFiles::wordsHeading, CallNotesCardLook::Kind::words, "text.magnifyingglass", CallsTint::words},
}};

// A footer without its full stop, so that a paragraph that goes on after it still counts.
std::string_view withoutStop(std::string_view line) {
    return line.ends_with('.') ? line.substr(0, line.size() - 1) : line;
}

}  // namespace

CallNotesCardLook::CallNotesCardLook(const std::optional<std::string>& heading) {
    if (!heading) return;  // loose, no symbol, secondary text
    for (const auto& row : kLooks)
        if (*heading == row.heading) {
            kind = row.kind;
            symbol = std::string(row.symbol);
            tint = row.tint;
            return;
        }
    // A heading outside the table still gets a list card, in primary text and without a symbol.
    // Only a missing heading stays loose.
    kind = Kind::list;
    tint = CallsTint::textPrimary;
}

namespace CallNotesCardRules {

std::optional<std::vector<OwnerGroup>> byPerson(const std::vector<MeetingPage::Placed>& lines) {
    // Only item blocks can carry an owner; any other block reports none and so falls into the
    // group without a name.
    auto groups = MeetingOwners::grouped(lines, [](const MeetingPage::Placed& line) -> std::optional<std::string> {
        if (const auto* item = line.block.as<MeetingPage::Block::Item>()) return item->owner;
        return std::nullopt;
    });
    // An empty input also ends here, since none_of is true for no groups at all. The caller then
    // gets nullopt rather than an empty list.
    if (std::none_of(groups.begin(), groups.end(), [](const auto& group) { return group.owner.has_value(); }))
        return std::nullopt;
    std::vector<OwnerGroup> out;
    for (auto& [owner, placed] : groups) out.push_back(OwnerGroup{std::move(owner), std::move(placed)});
    return out;
}

bool onThisComputer(const std::vector<MeetingPage::Placed>& closing) {
    // The footers of notes the local model wrote, whether chosen or because the service was down.
    // "Written on this computer by Corvane" is the line of a page without notes: nothing was
    // written here, so it keeps the lock.
    static constexpr std::array<std::string_view, 2> footers = {MeetingFiles::writtenOnYourComputerLine,
                                                                MeetingFiles::serviceDownLine};
    for (const auto& line : closing) {
        const auto* paragraph = line.block.as<MeetingPage::Block::Paragraph>();
        if (!paragraph) continue;
        const auto plain = CallNotesNotice::plain(paragraph->text);
        for (auto footer : footers)
            if (plain.starts_with(withoutStop(footer))) return true;
    }
    return false;
}

}  // namespace CallNotesCardRules

namespace CallNotesPageRules {

std::vector<Piece> pieces(const MeetingRecord& record, const std::optional<std::string>& page,
                          const CallNotesOffers& offers, std::string_view timeZone) {
    if (!page) {
        // A recording without an end skips this message and gets the one below, because it is not
        // a call still going on.
        if (!record.endedAt && !record.recording)
            return {Waiting{l10n::tr("This call is still being written down"),
                            l10n::tr("The notes come when it ends. The transcript so far is in the other tab.")}};
        return {Waiting{l10n::tr("The notes are still being written"),
                        l10n::tr("They appear here on their own in a moment.")}};
    }
    const auto header = MeetingFiles::header(record, timeZone);
    const auto split = MeetingPage::sections(MeetingPage::placed(MeetingPage::body(*page, header)));
    // The cards below are built from the sections this split hands back, not from
    // `split.sections`, so the notices must be taken out first.
    auto [notices, sections] = CallNotesNotice::split(split.sections);
    std::vector<Piece> pieces;
    for (auto& notice : notices) pieces.emplace_back(Notice{std::move(notice)});
    // The no-model piece joins the notices and cards and does not replace them; it takes the place
    // of the closing block alone.
    if (offers.empty) pieces.emplace_back(NoModel{*offers.empty});
    for (auto& card : MeetingPage::cards(sections)) pieces.emplace_back(Card{std::move(card)});
    if (!offers.empty && !split.closing.empty()) pieces.emplace_back(Closing{split.closing});
    return pieces;
}

}  // namespace CallNotesPageRules

namespace CallsPageRules {

std::string subline(const MeetingRecord& record, const CallsCard::Calendar& calendar) {
    const auto start = CallsCard::time(record.startedAt, calendar);
    const auto end = record.shownEnd();
    if (!end) return l10n::tr("%@ \u00b7 now", {start});
    return start + " \u00b7 " + CallsCard::length(record.startedAt, *end);
}

std::vector<MetaItem> meta(const MeetingRecord& record, bool live, Date now, const CallsCard::Calendar& calendar) {
    const auto end = record.shownEnd();
    std::vector<MetaItem> items;
    items.push_back({"calendar", CallsCard::dayAndClock(record.startedAt, end, now, calendar)});
    // `live` is asked first, so a live call shows its running length even when the record has an
    // end to show.
    if (live) {
        items.push_back({"clock", CallLive::soFar(record, now)});
    } else if (!end) {
        items.push_back({"clock", l10n::tr("now")});
    } else {
        items.push_back({"clock", CallsCard::length(record.startedAt, *end)});
    }
    if (record.recording) items.push_back({"waveform", l10n::tr("From a recording")});
    return items;
}

std::vector<Tool> tools(const MeetingRecord& record, bool live, bool hasLiveHooks) {
    return tools(record, live, hasLiveHooks, !record.voices().empty());
}

// Copy and reveal are listed for every call. Naming people needs both an ended call and a voice,
// and the window tool needs both a live call and its hooks.
std::vector<Tool> tools(const MeetingRecord& record, bool live, bool hasLiveHooks, bool hasVoices) {
    std::vector<Tool> list;
    if (record.endedAt && hasVoices)
        list.push_back({ToolKind::namePeople, l10n::tr("Name people"), "person.2", ToolTone::take, std::nullopt});
    list.push_back({ToolKind::copy, l10n::tr("Copy"), "doc.on.doc", ToolTone::quiet, l10n::tr("Copied")});
    if (live && hasLiveHooks)
        list.push_back(
            {ToolKind::openWindow, l10n::tr("Open in a window"), "sidebar.right", ToolTone::live, std::nullopt});
    list.push_back({ToolKind::reveal, l10n::tr("Show in the file manager"), "folder", ToolTone::quiet, std::nullopt});
    return list;
}

bool toolIsCompact(ToolKind kind, bool compact, bool nameCompact) {
    return kind == ToolKind::namePeople ? nameCompact : compact;
}

// `widths` must follow the order of `toolForms`, widest first. With widths 400, 300 and 200, a
// room of 320 gives form 1, a room of exactly 300 also gives 1, and a room of 150 falls through to
// 2.
size_t toolForm(const double (&widths)[3], double room) {
    for (size_t form = 0; form < 3; ++form)
        if (widths[form] <= room) return form;
    return 2;
}

std::string shownName(std::string_view text) {
    // Every character takes at least one byte: a short text needs no counting.
    if (text.size() <= longestShownName) return std::string(text);
    // Only a window at the start is counted: with more than the limit's characters in it, the
    // characters kept all lie whole inside it.
    size_t window = std::min(text.size(), longestShownName * 32);
    while (window < text.size() && window > 0 && (static_cast<unsigned char>(text[window]) & 0xC0) == 0x80) --window;
    const std::string_view start = text.substr(0, window);
    if (window == text.size() || text::length(start) > longestShownName)
        return text::truncated(start, longestShownName);
    // Here the text goes on past the window although the window holds no more than 300 characters,
    // so the length of `start` alone would not show that anything was cut. The mark is added by
    // hand, and 299 characters leave room for it.
    return text::prefix(start, longestShownName - 1) + "\u2026";
}

bool justNow(const MeetingRecord& record, const MeetingSegment& segment, Date now) {
    // `segment.end` counts seconds from the start of the call. A line ending at 60 in a call begun
    // at 10:00:00 is just now until 10:01:15, that moment excluded.
    return now < record.startedAt.addingSeconds(segment.end + justNowFor);
}

std::string turnTime(const MeetingRecord& record, const MeetingSegment& segment, bool justNow,
                     const CallsCard::Calendar& calendar) {
    const auto time = CallsCard::time(segment.start, record.startedAt, calendar);
    return justNow ? l10n::tr("%@ \u00b7 just now", {time}) : time;
}

std::vector<HeardRow> heard(const std::vector<MeetingSegment>& lines, std::optional<Date> startedAt,
                            const CallsCard::Calendar& calendar) {
    // The sizes are unsigned, so 4 - 6 would wrap to a huge index; the comparison keeps short
    // lists starting at 0. With 10 lines the first shown is index 4, and the rows run from oldest
    // to newest.
    const size_t first = lines.size() > heardShown ? lines.size() - heardShown : 0;
    std::vector<HeardRow> rows;
    for (size_t i = first; i < lines.size(); ++i) {
        const auto& line = lines[i];
        rows.push_back({MeetingRecord::shownLabel(MeetingRecord::someone),
                        startedAt ? CallsCard::time(line.start, *startedAt, calendar) : MeetingFiles::clock(line.start),
                        line.text});
    }
    return rows;
}

}  // namespace CallsPageRules
std::string_view toString(CallsPageTab tab) { return tab == CallsPageTab::transcript ? "transcript" : "notes"; }

// Takes exactly the two spellings that toString gives, case included; anything else yields
// nullopt, leaving the choice of a tab to the caller.
std::optional<CallsPageTab> parseCallNotesTab(std::string_view text) {
    if (text == "notes") return CallsPageTab::notes;
    if (text == "transcript") return CallsPageTab::transcript;
    return std::nullopt;
}

}  // namespace corvane
