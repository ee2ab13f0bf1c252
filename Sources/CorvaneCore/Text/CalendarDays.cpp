/*
 * Answers questions about days and writes date texts through ICU. The arithmetic functions each
 * build a calendar from the DayCalendar, set an instant on it and read or change its fields. The
 * text functions go through keptFormat() instead, which reuses formatters within a thread. Dates
 * hold seconds while ICU counts milliseconds, so values are converted on the way in and out. When
 * ICU fails, callers get none, a plain default or an empty text.
 */
#include "Text/CalendarDays.hpp"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace corvane::days {

namespace {

icu::Locale localeOf(const DayCalendar& calendar) {
    return calendar.locale.empty() ? icu::Locale::getDefault() : icu::Locale(calendar.locale.c_str());
}

// A fresh ICU calendar in the given zone and locale; ICU calendars are not shared between threads.
std::unique_ptr<icu::Calendar> makeCalendar(const DayCalendar& calendar) {
    // ICU answers an unknown zone name with a zone that behaves as GMT, not with null, so a
    // misspelt name gives days in GMT instead of a failure.
    auto zone = std::unique_ptr<icu::TimeZone>(
        calendar.timeZone.empty() ? icu::TimeZone::createDefault()
                                  : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZone)));
    UErrorCode status = U_ZERO_ERROR;
    // The new calendar takes over the zone, hence the release().
    std::unique_ptr<icu::Calendar> result(icu::Calendar::createInstance(zone.release(), localeOf(calendar), status));
    if (U_FAILURE(status)) return nullptr;
    return result;
}

UDate milliseconds(Date date) { return date.secondsSince1970 * 1000.0; }

// Sets the clock fields to zero in the calendar's own zone and lets getTime() work out the
// instant. The calendar stays at that start of day, so a caller must set its time again before
// asking about another date.
std::optional<Date> dayStart(icu::Calendar& calendar, Date date) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(milliseconds(date), status);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    UDate start = calendar.getTime(status);
    // ICU calls do nothing once the status holds a failure, so one check at the end covers the
    // whole chain.
    if (U_FAILURE(status)) return std::nullopt;
    return Date{start / 1000.0};
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Making a formatter and its calendar costs far more than using them (the pattern generator above
// all), and the island formats the same few patterns on every paint, so each thread keeps the
// formatters it made, by zone, locale and pattern, each with its calendar set once.
icu::DateFormat* keptFormat(const DayCalendar& calendar, const std::string& pattern,
                            const std::function<std::unique_ptr<icu::DateFormat>(const icu::Locale&)>& make) {
    // Kept per thread because formatting changes the formatter's own calendar. The map owns the
    // formatters until the thread ends; callers only borrow the pointer.
    thread_local std::map<std::string, std::unique_ptr<icu::DateFormat>> formats;
    const icu::Locale locale = localeOf(calendar);
    // Uses the resolved locale name, so with an empty locale field a changed ICU default selects
    // another entry. A key looks like "Europe/Madrid|es_ES|MMM".
    const std::string key = calendar.timeZone + "|" + locale.getName() + "|" + pattern;
    auto found = formats.find(key);
    if (found == formats.end()) {
        std::unique_ptr<icu::DateFormat> format = make(locale);
        auto icuCalendar = makeCalendar(calendar);
        // The formatter takes ownership of the calendar and with it the requested zone; its own
        // would follow the default zone. If either part is missing, null is stored under the key,
        // so the failed work is not repeated and formattedWith() gives an empty text.
        if (format && icuCalendar)
            format->adoptCalendar(icuCalendar.release());
        else
            format.reset();
        found = formats.emplace(key, std::move(format)).first;
    }
    return found->second.get();
}

std::string formattedWith(icu::DateFormat* format, Date date) {
    if (!format) return {};
    icu::UnicodeString out;
    format->format(milliseconds(date), out);
    return utf8(out);
}

}  // namespace

// When ICU cannot answer, the date comes back unchanged, so the result is then not a start of day.
Date startOfDay(Date date, const DayCalendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    if (!icuCalendar) return date;
    return dayStart(*icuCalendar, date).value_or(date);
}

std::optional<Date> adding(int count, Date date, const DayCalendar& calendar) {
    // NaN and infinity have no day to step from, so they are refused before ICU sees them.
    if (!std::isfinite(date.secondsSince1970)) return std::nullopt;
    auto icuCalendar = makeCalendar(calendar);
    if (!icuCalendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icuCalendar->setTime(milliseconds(date), status);
    // Moving the day field keeps the clock time: one day added to noon before a spring change
    // gives the next noon, 23 hours later.
    icuCalendar->add(UCAL_DATE, count, status);
    UDate moved = icuCalendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date{moved / 1000.0};
}

// Compares the two starts of day, so 00:10 and 23:50 of one date match. A failure counts as
// different days.
bool sameDay(Date a, Date b, const DayCalendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    if (!icuCalendar) return false;
    auto first = dayStart(*icuCalendar, a);
    auto second = dayStart(*icuCalendar, b);
    return first && second && *first == *second;
}

bool sameYear(Date a, Date b, const DayCalendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    if (!icuCalendar) return false;
    UErrorCode status = U_ZERO_ERROR;
    icuCalendar->setTime(milliseconds(a), status);
    // The year number alone is not enough, since 1 BC and AD 1 both hold year 1 in their eras.
    // Both fields are read before the calendar is moved to the second date.
    int32_t era = icuCalendar->get(UCAL_ERA, status), year = icuCalendar->get(UCAL_YEAR, status);
    icuCalendar->setTime(milliseconds(b), status);
    bool same = era == icuCalendar->get(UCAL_ERA, status) && year == icuCalendar->get(UCAL_YEAR, status);
    return U_SUCCESS(status) && same;
}

// Both dates are first taken back to their starts of day, so Monday 23:00 to Tuesday 01:00 counts
// as 1 although only two hours pass.
std::optional<int> distance(Date from, Date to, const DayCalendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    if (!icuCalendar) return std::nullopt;
    auto start = dayStart(*icuCalendar, from);
    auto end = dayStart(*icuCalendar, to);
    if (!start || !end) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The calendar still stands at the later call's day, and fieldDifference() counts from
    // wherever the calendar stands, so it goes back to the start first.
    icuCalendar->setTime(milliseconds(*start), status);
    int32_t count = icuCalendar->fieldDifference(milliseconds(*end), UCAL_DATE, status);
    if (U_FAILURE(status)) return std::nullopt;
    return count;
}

int weekday(Date date, const DayCalendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    // Failures answer Sunday, which keeps the result within 1 to 7; ICU numbers the weekdays the
    // same way, so no conversion is needed.
    if (!icuCalendar) return 1;
    UErrorCode status = U_ZERO_ERROR;
    icuCalendar->setTime(milliseconds(date), status);
    int32_t day = icuCalendar->get(UCAL_DAY_OF_WEEK, status);
    return U_SUCCESS(status) ? day : 1;
}

int firstWeekday(const DayCalendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    if (!icuCalendar) return 1;
    UErrorCode status = U_ZERO_ERROR;
    int32_t first = icuCalendar->getFirstDayOfWeek(status);
    return U_SUCCESS(status) ? first : 1;
}

std::string formatted(Date date, const char* skeleton, const DayCalendar& calendar) {
    // The generator runs only when this thread has no formatter for the skeleton yet. It chooses
    // the order and punctuation of the fields for the locale.
    auto* format = keptFormat(calendar, skeleton, [&](const icu::Locale& locale) -> std::unique_ptr<icu::DateFormat> {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status)) return nullptr;
        auto pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        auto made = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status)) return nullptr;
        return made;
    });
    return formattedWith(format, date);
}

std::string shortTime(Date date, const DayCalendar& calendar) {
    // The leading bar sets this key apart from a skeleton, which consists of ICU field letters, so
    // the two kinds of formatter cannot share an entry.
    auto* format = keptFormat(calendar, "|short time", [](const icu::Locale& locale) {
        return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    });
    return formattedWith(format, date);
}

std::string completeDate(Date date, const DayCalendar& calendar) {
    auto* format = keptFormat(calendar, "|full date", [](const icu::Locale& locale) {
        return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));
    });
    return formattedWith(format, date);
}

}  // namespace corvane::days
