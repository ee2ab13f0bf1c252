/*
 * Turns stored calls into the rows, day groups, counts and phrases of a list of calls, with ICU
 * doing the date and Unicode work. rows filters, sorts and cuts the calls and reads their pages;
 * days groups those rows, while thisWeek counts straight from the stored calls. The date phrases
 * are built in layers: dayName and timeStyle first, then clock, span and header on top. Helpers
 * that take a mutable ICU calendar move it to another time, so code that uses the calendar after
 * such a call must set its time again.
 */
#include "Meetings/CallsCard.hpp"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Meetings/CallPeople.hpp"
#include "Meetings/MeetingFiles.hpp"
#include "Meetings/MeetingPage.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane::CallsCard {

namespace {

constexpr std::string_view enDash = "\u2013";
constexpr std::string_view dot = " \u00b7 ";

// An empty locale name stands for the system's default, just as an empty zone does in
// makeCalendar.
icu::Locale localeOf(const Calendar& calendar) {
    return calendar.locale.empty() ? icu::Locale::getDefault() : icu::Locale(calendar.locale.c_str());
}

// A fresh ICU calendar in the given zone and locale; ICU calendars are not shared between threads.
std::unique_ptr<icu::Calendar> makeCalendar(const Calendar& calendar) {
    auto zone = std::unique_ptr<icu::TimeZone>(
        calendar.timeZone.empty() ? icu::TimeZone::createDefault()
                                  : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZone)));
    // The status must start out as success, because ICU functions do nothing when they are handed
    // a failed one.
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the zone even when it fails, hence release() and no
    // clean-up here.
    std::unique_ptr<icu::Calendar> result(icu::Calendar::createInstance(zone.release(), localeOf(calendar), status));
    if (U_FAILURE(status)) return nullptr;
    return result;
}

// ICU counts milliseconds since 1970 in a double, Date counts seconds; the way back divides by
// 1000.
UDate milliseconds(Date date) { return date.secondsSince1970 * 1000.0; }

// Clears the clock fields rather than rounding seconds to a multiple of 86400, since midnight
// depends on the zone and a day with a clock change lasts 23 or 25 hours. The calendar is left at
// that midnight; on failure the date comes back unchanged.
Date startOfDay(icu::Calendar& calendar, Date date) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(milliseconds(date), status);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    // set() only marks fields; the new time is worked out here, so the status means something only
    // afterwards.
    UDate start = calendar.getTime(status);
    return U_SUCCESS(status) ? Date{start / 1000.0} : date;
}

// Two moments share a day when their midnights are equal, and the calendar's zone decides where
// midnight falls.
bool sameDay(icu::Calendar& calendar, Date a, Date b) { return startOfDay(calendar, a) == startOfDay(calendar, b); }

// Year numbers start again with each era in some calendars, such as the Japanese one, so equal
// years count only within the same era.
bool sameYear(icu::Calendar& calendar, Date a, Date b) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(milliseconds(a), status);
    int32_t era = calendar.get(UCAL_ERA, status), year = calendar.get(UCAL_YEAR, status);
    // The first date's era and year have to be read before this line moves the calendar to the
    // second date.
    calendar.setTime(milliseconds(b), status);
    bool same = era == calendar.get(UCAL_ERA, status) && year == calendar.get(UCAL_YEAR, status);
    return U_SUCCESS(status) && same;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// A date through the locale's pattern for a skeleton of fields, in the calendar's zone.
std::string formatted(Date date, const icu::Calendar& calendar, const icu::Locale& locale, const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return {};
    // The skeleton names the fields, not their order: "dMMMy" gives "4 Mar 2025" in British
    // English and "Mar 4, 2025" in American English.
    auto pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return {};
    // The format keeps a copy of the calendar. Without this it would use the default zone, where a
    // day's midnight can fall on the day before.
    format.setCalendar(calendar);
    icu::UnicodeString out;
    format.format(milliseconds(date), out);
    return utf8(out);
}

// Every caller shows the weekday abbreviated.
std::string dayName(Date date, Date now, const Calendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    if (!icuCalendar) return {};
    if (sameDay(*icuCalendar, date, now)) return l10n::tr("Today");
    UErrorCode status = U_ZERO_ERROR;
    // sameDay has moved the calendar, so it is set to now again. Stepping back by one calendar
    // day, not 86400 seconds, stays right across a clock change.
    icuCalendar->setTime(milliseconds(now), status);
    icuCalendar->add(UCAL_DATE, -1, status);
    UDate yesterday = icuCalendar->getTime(status);
    if (U_SUCCESS(status) && sameDay(*icuCalendar, date, Date{yesterday / 1000.0})) return l10n::tr("Yesterday");
    auto locale = localeOf(calendar);
    // Dates of the current year show the weekday and no year, others the year and no weekday. On 2
    // January, a call of 30 December therefore shows its year. Days still to come also end up
    // here, as only today and yesterday have words.
    if (sameYear(*icuCalendar, date, now)) return formatted(date, *icuCalendar, locale, "EEEdMMM");
    return formatted(date, *icuCalendar, locale, "dMMMy");
}

// The locale's short clock time, no date.
std::string timeStyle(Date date, const Calendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    if (!icuCalendar) return {};
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, localeOf(calendar)));
    if (!format) return {};
    format->setCalendar(*icuCalendar);
    icu::UnicodeString out;
    format->format(milliseconds(date), out);
    return utf8(out);
}

// Case folded, decomposed, marks dropped: the form in which search words are compared.
icu::UnicodeString searchForm(std::string_view text) {
    auto folded = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Full folding can change the length: "Straße" and "STRASSE" both become "strasse".
    folded.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfd = icu::Normalizer2::getNFDInstance(status);
    // Decomposing has to come before the loop below, which can drop an accent only once it is a
    // code point of its own: "é" becomes "e" and a combining acute.
    if (U_SUCCESS(status)) folded = nfd->normalize(folded, status);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < folded.length();) {
        UChar32 c = folded.char32At(i);
        // Steps by one or two UTF-16 units, so a surrogate pair is never split.
        i += U16_LENGTH(c);
        if ((U_GET_GC_MASK(c) & U_GC_M_MASK) == 0) bare.append(c);
    }
    return bare;
}

// Splits at white space only and keeps case and accents; matches folds each word later. Runs of
// spaces give no empty words, because flush skips an empty one.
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
    // The last word has no space after it and would be lost without this.
    flush();
    return words;
}

// Folder names compared as Unicode text: canonically equivalent forms are equal, otherwise code
// point order (which UTF-8 byte order keeps).
std::string canonical(const std::string& name) {
    // If ICU cannot normalise, the name is used as it stands, so sorting still has a key.
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return name;
    auto normal = nfc->normalize(icu::UnicodeString::fromUTF8(name), status);
    return U_SUCCESS(status) ? utf8(normal) : name;
}

}  // namespace

// Gives a number only from three people up: 3 gives 3, while 2 or an unknown count gives none.
std::optional<int64_t> Row::crowd() const {
    if (people && *people > 2) return people;
    return std::nullopt;
}

// Calls without an end are left out. The result is newest first and holds at most limit rows.
std::vector<Row> rows(const std::vector<StoredCall>& calls, const PageReader& page) {
    struct Kept {
        const StoredCall* call;
        std::string name;
    };
    // Holds pointers into calls, so no record is copied, and the normalised name, so it is worked
    // out once per call and not in every comparison.
    std::vector<Kept> kept;
    for (const auto& call : calls)
        if (call.second.endedAt) kept.push_back({&call, canonical(call.first.filename().string())});
    // Calls with the same start are ordered by folder name, the greater first, so the result does
    // not hang on the order in which the calls came in.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        if (a.call->second.startedAt != b.call->second.startedAt)
            return a.call->second.startedAt > b.call->second.startedAt;
        return a.name > b.name;
    });
    // The cut must follow the sort, or newer calls could be lost, and it precedes the loop so that
    // pages are read only for the rows that stay.
    if (kept.size() > limit) kept.resize(limit);

    std::vector<Row> result;
    for (const auto& [call, name] : kept) {
        const auto& [folder, record] = *call;
        // An empty reader is allowed; it gives no notes, which openTodos counts as 0.
        std::optional<std::string> notes = page ? page(folder) : std::nullopt;
        result.push_back(Row{folder.filename().string(), MeetingFiles::title(record, false), record.startedAt,
                             *record.endedAt, openTodos(notes), record.appId, record.site, CallPeople::count(record),
                             record.recording.has_value()});
    }
    return result;
}

// Rows may come in any order: each looks up its day by midnight, and within a day they keep the
// order they came in. Without a calendar the result is empty.
std::vector<Day> days(const std::vector<Row>& rows, Date now, const Calendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    std::vector<Day> result;
    if (!icuCalendar) return result;
    for (const auto& row : rows) {
        Date start = startOfDay(*icuCalendar, row.startedAt);
        auto found = std::find_if(result.begin(), result.end(), [&](const Day& day) { return day.start == start; });
        if (found == result.end()) {
            result.push_back(Day{start, {}, {}});
            // push_back may move the vector's storage and leave the old iterator invalid, so it is
            // taken afresh.
            found = result.end() - 1;
        }
        found->rows.push_back(row);
    }
    std::stable_sort(result.begin(), result.end(), [](const Day& a, const Day& b) { return a.start > b.start; });
    for (auto& day : result) day.heading = dayName(day.start, now, calendar);
    return result;
}

// Counts ended calls by their start, in the week that holds now. The locale decides which weekday
// begins that week.
int64_t thisWeek(const std::vector<StoredCall>& calls, Date now, const Calendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    if (!icuCalendar) return 0;
    UErrorCode status = U_ZERO_ERROR;
    Date today = startOfDay(*icuCalendar, now);
    icuCalendar->setTime(milliseconds(today), status);
    int32_t weekday = icuCalendar->get(UCAL_DAY_OF_WEEK, status);
    // Days since the week began; adding 7 keeps the remainder from going negative. ICU numbers
    // Sunday 1 and Monday 2, so with weeks from Monday a Sunday gives (1 - 2 + 7) % 7 = 6 and a
    // Wednesday gives 2.
    int32_t back = (weekday - static_cast<int32_t>(icuCalendar->getFirstDayOfWeek(status)) + 7) % 7;
    icuCalendar->add(UCAL_DATE, -back, status);
    Date first = startOfDay(*icuCalendar, Date{icuCalendar->getTime(status) / 1000.0});
    icuCalendar->setTime(milliseconds(first), status);
    // Seven calendar days rather than a fixed number of seconds, as a week with a clock change has
    // 167 or 169 hours.
    icuCalendar->add(UCAL_DATE, 7, status);
    Date next = startOfDay(*icuCalendar, Date{icuCalendar->getTime(status) / 1000.0});
    // A failed status passes through the later ICU calls untouched, so this one check covers every
    // step above that shares it.
    if (U_FAILURE(status)) return 0;
    return std::count_if(calls.begin(), calls.end(), [&](const StoredCall& call) {
        const auto& record = call.second;
        return record.endedAt && record.startedAt >= first && record.startedAt <= next;
    });
}

std::string dayHeading(Date date, Date now, const Calendar& calendar) { return dayName(date, now, calendar); }
std::string day(Date date, Date now, const Calendar& calendar) { return dayName(date, now, calendar); }

std::string time(Date date, const Calendar& calendar) { return timeStyle(date, calendar); }

std::string time(double seconds, Date into, const Calendar& calendar) {
    // NaN and negative offsets count as 0 and show the start itself; 90 seconds into a call begun
    // at 14:00 shows 14:01.
    double offset = std::isnan(seconds) || seconds < 0 ? 0 : seconds;
    return timeStyle(into.addingSeconds(offset), calendar);
}

// The minutes are rounded and never below 1, so a call of ten seconds reads "1 min".
std::string length(Date from, Date to) { return l10n::tr("%lld min", {MeetingFiles::minutes(from, to)}); }

std::string clock(Date from, Date to, const Calendar& calendar) {
    return time(from, calendar) + std::string(enDash) + time(to, calendar);
}

std::string span(Date from, Date to, const Calendar& calendar) {
    return clock(from, to, calendar) + std::string(dot) + length(from, to);
}

// With English words and a 24-hour clock: "Today 14:05 · now" while the call runs, "Today 14:05 ·
// 30 min" once it has ended.
std::string when(Date startedAt, std::optional<Date> endedAt, Date now, const Calendar& calendar) {
    auto dayText = dayName(startedAt, now, calendar);
    auto start = time(startedAt, calendar);
    // One translated pattern holds the whole phrase, so a language can put the day, the time and
    // "now" in its own order.
    if (!endedAt) return l10n::tr("%@ %@ \u00b7 now", {dayText, start});
    return dayText + " " + start + std::string(dot) + length(startedAt, *endedAt);
}

// Adds the end time to what when shows, as in "Today 14:05–14:35 · 30 min"; a running call has
// none and falls back to when.
std::string header(Date startedAt, std::optional<Date> endedAt, Date now, const Calendar& calendar) {
    if (!endedAt) return when(startedAt, endedAt, now, calendar);
    return dayName(startedAt, now, calendar) + " " + span(startedAt, *endedAt, calendar);
}

// Leaves out the length, and without an end gives the start alone, with no sign that the call is
// still running.
std::string dayAndClock(Date startedAt, std::optional<Date> endedAt, Date now, const Calendar& calendar) {
    auto dayText = dayName(startedAt, now, calendar);
    if (!endedAt) return dayText + " " + time(startedAt, calendar);
    return dayText + " " + clock(startedAt, *endedAt, calendar);
}

// None rather than "0 to-dos", so the caller can leave the phrase out.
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
    return std::count_if(blocks.begin(), blocks.end(), [](const MeetingPage::Block& block) {
        const auto* item = block.as<MeetingPage::Block::Item>();
        // Blocks of other kinds give a null item, which is tested before its checked mark is read.
        return item && item->checked == false;
    });
}

bool matches(std::string_view query, const std::vector<std::string>& texts) {
    auto words = queryWords(query);
    // A blank query matches everything, so an empty search field hides nothing.
    if (words.empty()) return true;
    // The texts are folded once here rather than again for each word.
    std::vector<icu::UnicodeString> haystacks;
    for (const auto& text : texts) haystacks.push_back(searchForm(text));
    // Every word must occur somewhere, but not all in the same text, and part of a word is enough:
    // "ana bud" matches the texts "Ana" and "Budget".
    return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
        auto needle = searchForm(word);
        return std::any_of(haystacks.begin(), haystacks.end(),
                           [&](const icu::UnicodeString& haystack) { return haystack.indexOf(needle) >= 0; });
    });
}

// None while busy, when there is no action to name; both ways of starting share one label and
// differ only in handHelp.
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
    // Reached only by a value outside the listed ones. With no default case above, compilers can
    // warn when a new button is not handled.
    return std::nullopt;
}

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
    // The text stays as first looked up, so a language change while the program runs does not
    // reach it; the same goes for the four below.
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
