/*
 * Turns a stored call into searchable text, call starts into day groups, a transcript into
 * Markdown and a rewrite's outcome into a sentence, keeping no state in between. Both search
 * functions draw on searchedTexts, so a direct match and a prepared search text see the same
 * shortened pieces of a call. Word matching, day headings and clock texts come from CallsCard, and
 * the escaping of names and spoken words from MarkdownCopy.
 */
#include "MeetingStore/CallsLibraryRules.hpp"

#include <algorithm>

#include "MeetingStore/MarkdownCopy.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingTimeline.hpp"
#include "Text/CalendarDays.hpp"
#include "Text/Localization.hpp"

namespace corvane::CallsLibraryRules {
namespace {

// The first `limit` bytes of a UTF-8 text, never ending inside a character.
std::string head(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // The text is longer than the limit here, so text[end] is in range. It is the first byte left
    // out: while it is a continuation byte (10xxxxxx), the cut would split a character and moves
    // back to that character's lead byte. With limit 4, "abc" followed by a two-byte character has
    // its second byte at 4, so end drops to 3 and "abc" is returned.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

}  // namespace

namespace {

std::vector<std::string> searchedTexts(const MeetingRecord& record, const std::optional<std::string>& page) {
    std::vector<std::string> texts;
    // The two extra places are for the title and the page. Echo segments are counted but not
    // added, so this is an upper bound.
    texts.reserve(2 + record.segments.size() + record.jots.size());
    texts.push_back(head(MeetingFiles::title(record, false), longestSearchedLine));
    // A missing page still adds a text, an empty one, so the page keeps its place after the title.
    // head returns its own string, so the temporary made by value_or may end with this statement.
    texts.push_back(head(page.value_or(std::string()), longestSearchedPage));
    // An echo is the other side's words, found on their own line.
    for (const auto& segment : record.segments)
        if (!segment.echo) texts.push_back(head(segment.text, longestSearchedLine));
    for (const auto& jot : record.jots) texts.push_back(head(jot.text, longestSearchedLine));
    return texts;
}

}  // namespace

bool matches(std::string_view search, const MeetingRecord& record, const std::optional<std::string>& page) {
    return CallsCard::matches(search, searchedTexts(record, page));
}

CallsCard::SearchText searchText(const MeetingRecord& record, const std::optional<std::string>& page) {
    return CallsCard::searchText(searchedTexts(record, page));
}

bool canName(const MeetingRecord& record) { return record.endedAt.has_value() && !record.voices().empty(); }

std::vector<MeetingVoiceName> sorted(std::vector<MeetingVoiceName> names) {
    // Sorts the function's own copy, leaving the caller's list as it was. The sort must be stable,
    // or two names of one voice could change places.
    std::stable_sort(names.begin(), names.end(),
                     [](const MeetingVoiceName& a, const MeetingVoiceName& b) { return a.voice < b.voice; });
    return names;
}

std::vector<DayGroup> days(const std::vector<Date>& starts, Date now, const CallsCard::Calendar& calendar) {
    std::vector<DayGroup> groups;
    for (size_t i = 0; i < starts.size(); ++i) {
        const Date day = days::startOfDay(starts[i], calendar);
        // Looks through all groups instead of only the last, so starts need not be sorted: Tuesday
        // 9:00, Monday 18:00, Tuesday 8:00 give Tuesday with positions 0 and 2, then Monday with
        // position 1.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const DayGroup& g) { return g.day == day; });
        if (group == groups.end()) {
            groups.push_back(DayGroup{day, {}, {i}});
        } else {
            group->calls.push_back(i);
        }
    }
    // Headings are made after the grouping, once per day and not once per call.
    for (auto& group : groups) group.heading = CallsCard::dayHeading(group.day, now, calendar);
    return groups;
}

std::string markdownTranscript(const MeetingRecord& record, const CallsCard::Calendar& calendar,
                               std::string_view language) {
    // Entries hold seconds into the call; this turns them into clock times counted from the call's
    // start. It captures the record and calendar by reference, so it must not outlive this
    // function.
    const auto clock = [&](double seconds) { return CallsCard::time(seconds, record.startedAt, calendar); };
    static constexpr std::string_view separator = "** \u00b7 ";
    std::string text;
    for (const auto& entry : MeetingTimeline::entries(record, std::nullopt)) {
        std::string block;
        if (const auto* speech = std::get_if<MeetingTimeline::Entry::Speech>(&entry.value)) {
            // Label and text are escaped on their own, before the bold markers go around the
            // label; escaping the finished block would turn those markers into plain characters.
            block = "**" + MarkdownCopy::escaped(record.label(speech->turn)) + std::string(separator) +
                    clock(speech->turn.start) + "\n" + MarkdownCopy::escaped(speech->turn.text);
        } else if (const auto* jot = std::get_if<MeetingJot>(&entry.value)) {
            block = "**" + MarkdownCopy::escaped(l10n::tr("Your note")) + std::string(separator) + clock(jot->at) +
                    "\n" + MarkdownCopy::escaped(jot->text);
        } else if (const auto* pause = std::get_if<MeetingPause>(&entry.value)) {
            block = "_" + MeetingTimeline::pauseLabel(*pause, clock) + "_";
        } else if (const auto* change = std::get_if<MeetingListening>(&entry.value)) {
            block = "_" + MeetingTimeline::languageLabel(*change, clock, language) + "_";
        }
        // The gap goes in front of each block but the first, which is why the result has none at
        // its end.
        if (!text.empty()) text += "\n\n";
        text += block;
    }
    return text;
}

std::optional<std::string> redoneSentence(RedoOutcome outcome) {
    switch (outcome) {
        case RedoOutcome::written:
            return std::nullopt;
        case RedoOutcome::offline:
        case RedoOutcome::notSentOffline:
            return l10n::tr("This computer is offline. Try again once it's back online.");
        case RedoOutcome::failed:
            return l10n::tr("The online notes service didn't answer. Try again in a while.");
        case RedoOutcome::notSentSettingOff:
            return l10n::tr("Writing notes online is switched off in Settings.");
        case RedoOutcome::notSentTooLittleSaid:
            return l10n::tr("Too little was said on this call for notes.");
        case RedoOutcome::notSentTooLong:
            return l10n::tr("This call is too long to send for notes online.");
        case RedoOutcome::notSentOther:
            return l10n::tr("Online notes aren't available on this computer right now.");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new outcome has no sentence.
    return std::nullopt;
}

}  // namespace corvane::CallsLibraryRules
