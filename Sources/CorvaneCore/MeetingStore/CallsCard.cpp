/*
 * Turns stored calls into what a list of calls shows: rows, day groups, date and length texts,
 * to-do counts and button labels. Finished calls pass through rows, which sorts and limits them,
 * and days then groups the result under headings. Search works either straight from a query and
 * texts, or in two prepared halves, queryNeedles and searchText, which suit repeated searches over
 * the same calls. The date texts are built on one another, from dayName and time up to header, so
 * a change low down shows in all that use it. The current time and the calendar are passed in by
 * the caller.
 */
#include "MeetingStore/CallsCard.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "MeetingStore/CallPeople.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingPage.hpp"
#include "Text/CalendarDays.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane::CallsCard {

namespace {

constexpr std::string_view enDash = "\u2013";
constexpr std::string_view dot = " \u00b7 ";

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Every caller shows the weekday abbreviated.
std::string dayName(Date date, Date now, const Calendar& calendar) {
    // The order matters: on 1 January, 31 December must read "Yesterday" before the year test can
    // turn it into a date with a year. Later dates, such as tomorrow, get no word of their own and
    // are written as dates.
    if (days::sameDay(date, now, calendar)) return l10n::tr("Today");
    if (auto yesterday = days::adding(-1, now, calendar); yesterday && days::sameDay(date, *yesterday, calendar))
        return l10n::tr("Yesterday");
    if (days::sameYear(date, now, calendar)) return days::formatted(date, "EEEdMMM", calendar);
    return days::formatted(date, "dMMMy", calendar);
}

// The locale's short clock time, no date.
std::string timeStyle(Date date, const Calendar& calendar) { return days::shortTime(date, calendar); }

// Case folded, decomposed, marks dropped: the form in which search words are compared.
icu::UnicodeString searchForm(std::string_view text) { return icu::UnicodeString::fromUTF8(text::folded(text)); }

// Splits at white space by whole code points, so a character made of two UTF-16 units is never
// cut. Runs of spaces give no empty words, and a blank query gives an empty list.
std::vector<std::string> queryWords(std::string_view query) {
    std::vector<std::string> words;
    auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(query.data(), static_cast<int32_t>(query.size())));
    icu::UnicodeString current;
    auto flush = [&] {
        if (!current.isEmpty()) words.push_back(utf8(current));
        current.remove();
    };
    for (int32_t i = 0; i < text.length();) {
        UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (text::isWhiteSpace(static_cast<char32_t>(c)))
            flush();
        else
            current.append(c);
    }
    // The last word has no space after it, so it is added here.
    flush();
    return words;
}

// Folder names compared as Unicode text: canonically equivalent forms are equal, otherwise code
// point order (which UTF-8 byte order keeps).
std::string canonical(const std::string& name) { return text::nfc(name); }

}  // namespace

// Two people or fewer are an ordinary call and give none; 3 gives 3.
std::optional<int64_t> Row::crowd() const {
    if (people && *people > 2) return people;
    return std::nullopt;
}

// Builds the rows newest first. Each kept entry points into `calls`, which must stay unchanged
// until the rows are made, and holds its normalised folder name so that sorting doesn't normalise
// it at every comparison.
std::vector<Row> rows(const std::vector<StoredCall>& calls, const PageReader& page) {
    struct Kept {
        const StoredCall* call;
        std::string name;
    };
    std::vector<Kept> kept;
    // Calls still running have no end and are left out, which is also what allows the end time to
    // be read without a check below.
    for (const auto& call : calls)
        if (call.second.endedAt) kept.push_back({&call, canonical(call.first.filename().string())});
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        if (a.call->second.startedAt != b.call->second.startedAt)
            return a.call->second.startedAt > b.call->second.startedAt;
        // Calls that began at the same moment are ordered by folder name, descending, so the order
        // doesn't depend on how the folders were read.
        return a.name > b.name;
    });
    // Cutting comes before the loop so that pages are read and people counted just for the rows
    // that will be shown.
    if (kept.size() > limit) kept.resize(limit);

    std::vector<Row> result;
    for (const auto& [call, name] : kept) {
        const auto& [folder, record] = *call;
        // An empty reader is allowed; the row then has no page and counts 0 open to-dos.
        std::optional<std::string> notes = page ? page(folder) : std::nullopt;
        result.push_back(Row{folder.filename().string(), MeetingFiles::title(record, false), record.startedAt,
                             *record.endedAt, openTodos(notes), record.appId, record.site, CallPeople::count(record),
                             record.recording.has_value()});
    }
    return result;
}

// Groups rows by the start of their day in the given calendar, so a call that runs past midnight
// belongs to the day it began. Within a day the rows keep the order they came in; the days
// themselves are sorted newest first.
std::vector<Day> days(const std::vector<Row>& rows, Date now, const Calendar& calendar) {
    std::vector<Day> result;
    for (const auto& row : rows) {
        Date start = days::startOfDay(row.startedAt, calendar);
        auto found = std::find_if(result.begin(), result.end(), [&](const Day& day) { return day.start == start; });
        if (found == result.end()) {
            result.push_back(Day{start, {}, {}});
            // Adding a day may move the vector's storage, so the iterator is taken afresh before
            // use.
            found = result.end() - 1;
        }
        found->rows.push_back(row);
    }
    std::stable_sort(result.begin(), result.end(), [](const Day& a, const Day& b) { return a.start > b.start; });
    for (auto& day : result) day.heading = dayName(day.start, now, calendar);
    return result;
}

int64_t thisWeek(const std::vector<StoredCall>& calls, Date now, const Calendar& calendar) {
    Date today = days::startOfDay(now, calendar);
    // Days since the week began; adding 7 keeps the remainder from going negative. Weekday 1 in a
    // week that starts on 2 gives (1 - 2 + 7) % 7 = 6 days back, and weekday 2 gives 0.
    int back = (days::weekday(today, calendar) - days::firstWeekday(calendar) + 7) % 7;
    auto firstMoment = days::adding(-back, today, calendar);
    if (!firstMoment) return 0;
    // Taken to the start of the day again after the calendar step, so the limit is a day start
    // even if the step lands at another hour.
    Date first = days::startOfDay(*firstMoment, calendar);
    auto nextMoment = days::adding(7, first, calendar);
    if (!nextMoment) return 0;
    Date next = days::startOfDay(*nextMoment, calendar);
    return std::count_if(calls.begin(), calls.end(), [&](const StoredCall& call) {
        const auto& record = call.second;
        return record.endedAt && record.startedAt >= first && record.startedAt <= next;
    });
}

std::string dayHeading(Date date, Date now, const Calendar& calendar) { return dayName(date, now, calendar); }
std::string day(Date date, Date now, const Calendar& calendar) { return dayName(date, now, calendar); }

std::string time(Date date, const Calendar& calendar) { return timeStyle(date, calendar); }

std::string time(double seconds, Date into, const Calendar& calendar) {
    // A comparison with NaN is false, so it needs its own test. NaN and negative offsets count as
    // 0 and show the time of `into` itself.
    double offset = std::isnan(seconds) || seconds < 0 ? 0 : seconds;
    return timeStyle(into.addingSeconds(offset), calendar);
}

std::string length(Date from, Date to) { return l10n::tr("%lld min", {MeetingFiles::minutes(from, to)}); }

std::string clock(Date from, Date to, const Calendar& calendar) {
    return time(from, calendar) + std::string(enDash) + time(to, calendar);
}

std::string span(Date from, Date to, const Calendar& calendar) {
    return clock(from, to, calendar) + std::string(dot) + length(from, to);
}

// The short form, with the day, start time and length, as in "Today 10:00 · 25 min". A call
// without an end says "now" in place of a length.
std::string when(Date startedAt, std::optional<Date> endedAt, Date now, const Calendar& calendar) {
    auto dayText = dayName(startedAt, now, calendar);
    auto start = time(startedAt, calendar);
    if (!endedAt) return l10n::tr("%@ %@ \u00b7 now", {dayText, start});
    return dayText + " " + start + std::string(dot) + length(startedAt, *endedAt);
}

// The long form, which adds the end time: "Today 10:00–10:25 · 25 min". With no end there is no
// span to show, so it falls back to the short form.
std::string header(Date startedAt, std::optional<Date> endedAt, Date now, const Calendar& calendar) {
    if (!endedAt) return when(startedAt, endedAt, now, calendar);
    return dayName(startedAt, now, calendar) + " " + span(startedAt, *endedAt, calendar);
}

// Leaves out the length, and for a call without an end gives just its start, without the word
// "now".
std::string dayAndClock(Date startedAt, std::optional<Date> endedAt, Date now, const Calendar& calendar) {
    auto dayText = dayName(startedAt, now, calendar);
    if (!endedAt) return dayText + " " + time(startedAt, calendar);
    return dayText + " " + clock(startedAt, *endedAt, calendar);
}

// Zero gives none rather than a text, so the caller can leave the place empty.
std::optional<std::string> todos(int64_t count) {
    if (count < 1) return std::nullopt;
    return l10n::trPlural("1 to-do", "%lld to-dos", count);
}

std::optional<std::string> weekLine(int64_t count) {
    if (count < 1) return std::nullopt;
    return l10n::trPlural("1 call this week", "%lld calls this week", count);
}

int64_t openTodos(const std::optional<std::string>& page) {
    if (!page) return 0;
    auto blocks = MeetingPage::blocks(*page);
    // Counts the list items whose checked state is false; other kinds of block are skipped. A
    // missing page counts as 0.
    return std::count_if(blocks.begin(), blocks.end(), [](const MeetingPage::Block& block) {
        const auto* item = block.as<MeetingPage::Block::Item>();
        return item && item->checked == false;
    });
}

// Every query word must occur somewhere, but not all in the same text: "ana budget" matches a call
// with "Ana" in one text and "Budget" in another. A blank query matches everything. Words are
// found inside longer ones too.
bool matches(std::string_view query, const std::vector<std::string>& texts) {
    auto words = queryWords(query);
    if (words.empty()) return true;
    std::vector<icu::UnicodeString> haystacks;
    for (const auto& text : texts) haystacks.push_back(searchForm(text));
    return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
        auto needle = searchForm(word);
        return std::any_of(haystacks.begin(), haystacks.end(),
                           [&](const icu::UnicodeString& haystack) { return haystack.indexOf(needle) >= 0; });
    });
}

SearchText searchText(const std::vector<std::string>& texts) {
    SearchText text;
    for (const auto& each : texts) {
        // The line break keeps the end of one text and the start of the next from reading as one
        // word: "Ana" and "Belo" must not match "nab".
        if (!text.folded.empty()) text.folded += '\n';
        text.folded += text::folded(each);
    }
    return text;
}

// Folds the words with the same function as searchText; both halves must use the same folding or
// the byte search would miss matches.
std::vector<std::string> queryNeedles(std::string_view query) {
    std::vector<std::string> needles;
    for (const auto& word : queryWords(query)) needles.push_back(text::folded(word));
    return needles;
}

// Comparing bytes is enough, since in valid UTF-8 a match can't begin in the middle of a
// character. No needles match everything.
bool matches(const std::vector<std::string>& needles, const SearchText& text) {
    return std::all_of(needles.begin(), needles.end(),
                       [&](const std::string& needle) { return text.folded.find(needle) != std::string::npos; });
}

// True when each word of the wider query lies inside some word of the narrower one, so whatever
// matches the narrower also matches the wider. Typing on from "ana be" to "ana bel" narrows, and a
// caller can then search the earlier results alone. An empty wider query is narrowed by any other.
bool narrows(const std::vector<std::string>& narrower, const std::vector<std::string>& wider) {
    return std::all_of(wider.begin(), wider.end(), [&](const std::string& word) {
        return std::any_of(narrower.begin(), narrower.end(),
                           [&](const std::string& longer) { return longer.find(word) != std::string::npos; });
    });
}

std::optional<std::string> handLabel(MeetingNotesFlow::HandButton button) {
    using Button = MeetingNotesFlow::HandButton;
    switch (button) {
        case Button::takeNotes:
        case Button::takeNotesOfCall:
            return l10n::tr("Take notes");
        case Button::stop:
            return l10n::tr("Stop notes");
        case Button::busy:
            return std::nullopt;
    }
    // Reached just for a value outside the enum. With no default case, a compiler can warn when a
    // new button is not handled.
    return std::nullopt;
}

// Busy gives an empty text here, where handLabel gives none; the two switches must be kept in step
// when a button is added.
std::string handHelp(MeetingNotesFlow::HandButton button) {
    using Button = MeetingNotesFlow::HandButton;
    switch (button) {
        case Button::takeNotes:
            return l10n::tr("Takes notes of a meeting in the room, through this computer's microphone");
        case Button::takeNotesOfCall:
            return l10n::tr("Takes notes of the call you're on");
        case Button::stop:
            return l10n::tr("Stops the notes and writes them up");
        case Button::busy:
            return {};
    }
    return {};
}

// Looked up once, at first use; function-local statics are initialised thread-safely.
const std::string& title() {
    // The text keeps the language in force at first use for as long as the process runs, unlike
    // the labels above, which are looked up at each call. The same holds for the texts below.
    static const std::string text = l10n::tr("Calls");
    return text;
}
const std::string& allCalls() {
    static const std::string text = l10n::tr("All calls");
    return text;
}
const std::string& emptyTitle() {
    static const std::string text = l10n::tr("No calls yet");
    return text;
}
const std::string& emptyLine() {
    static const std::string text = l10n::tr("Notes from your calls will show here.");
    return text;
}
const std::string& emptyRoomLine() {
    static const std::string text = l10n::tr("For a meeting in the room, press Take notes.");
    return text;
}

}  // namespace corvane::CallsCard
