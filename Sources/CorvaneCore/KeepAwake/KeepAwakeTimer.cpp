/*
 * Turns keep-awake choices into deadlines and deadlines into shown and spoken words. Clock times
 * go through an ICU calendar built anew for each call, so time zone changes are respected, while
 * lasting choices are plain additions of seconds. The texts for the time left all rest on
 * minutesLeft(), and nextWordingChange() inverts its rounding to tell when a text must be
 * refreshed; these must change together.
 */
#include "KeepAwake/KeepAwakeTimer.hpp"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

#include "Text/Localization.hpp"

namespace corvane::KeepAwakeTimer {

namespace {

constexpr int64_t kDayMinutes = 1440;

// The remainder keeps the sign of the total, so negative totals need one more day: -15 becomes
// 1425, which is 23:45.
int64_t wrapMinutes(int64_t total) {
    int64_t wrapped = total % kDayMinutes;
    if (wrapped < 0) wrapped += kDayMinutes;
    return wrapped;
}

// Null when ICU cannot create the calendar; callers check for that and use a fallback.
std::unique_ptr<icu::Calendar> makeCalendar(const DayCalendar& calendar) {
    auto zone = std::unique_ptr<icu::TimeZone>(
        calendar.timeZone.empty() ? icu::TimeZone::createDefault()
                                  : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZone)));
    const icu::Locale locale =
        calendar.locale.empty() ? icu::Locale::getDefault() : icu::Locale(calendar.locale.c_str());
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the zone, even when it fails, hence release().
    std::unique_ptr<icu::Calendar> result(icu::Calendar::createInstance(zone.release(), locale, status));
    if (U_FAILURE(status)) return nullptr;
    return result;
}

// The instant the day of `day` shows `time`, with the given rule for a repeated clock time; a
// skipped time becomes the first instant after the gap.
std::optional<Date> onDay(icu::Calendar& calendar, Date day, const TimeOfDay& time, UCalendarWallTimeOption repeated) {
    // ICU calls do nothing once the status holds a failure, so the one check after getTime()
    // covers setTime() as well.
    UErrorCode status = U_ZERO_ERROR;
    calendar.setRepeatedWallTimeOption(repeated);
    calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    // Sets the day first; the fields below then replace only its clock time. The calendar resolves
    // them, with the two wall time options, when getTime() is called.
    calendar.setTime(day.milliseconds(), status);
    calendar.set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(time.hour));
    calendar.set(UCAL_MINUTE, static_cast<int32_t>(time.minute));
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    const UDate at = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date::fromMilliseconds(at);
}

// A result equal to the key is taken as a missing translation and replaced by the English text.
// The separate key lets the spoken wording be translated apart from the shown one.
std::string lookedUp(const char* key, const char* english) {
    std::string text = l10n::tr(key);
    return text == key ? std::string(english) : text;
}

}  // namespace

TimeOfDay::TimeOfDay(int64_t hourValue, int64_t minuteValue) {
    // Hour and minute are joined before wrapping, so that minutes carry into hours: (25, -10) is
    // 1490 minutes, wrapped to 50, which is 0:50.
    const int64_t total = wrapMinutes(hourValue * 60 + minuteValue);
    hour = total / 60;
    minute = total % 60;
}

TimeOfDay TimeOfDay::stepped(int64_t steps) const {
    if (steps == 0) return *this;
    const double q = static_cast<double>(minutesAfterMidnight()) / static_cast<double>(untilStep);
    // Rounds against the direction of the step, so that the first step lands on the nearest grid
    // time that way. From 10:07 (607 / 15 = 40.47), +1 gives 40 + 1 = 41, or 10:15, and -1 gives
    // 41 - 1 = 40, or 10:00.
    const int64_t snapped = static_cast<int64_t>(steps > 0 ? std::floor(q) : std::ceil(q));
    return TimeOfDay(0, (snapped + steps) * untilStep);
}

// Translated on the first call and kept for the life of the process, so a later change of language
// does not reach it; the same holds for the titles below.
const std::string& untilTitle() {
    static const std::string text = l10n::tr("Until…");
    return text;
}
const std::string& spokenUntilTitle() {
    static const std::string text = l10n::tr("Keep awake until a time you pick");
    return text;
}
const std::string& untilTurnedOffTitle() {
    static const std::string text = l10n::tr("Until I turn it off");
    return text;
}
const std::string& spokenUntilTurnedOffTitle() {
    static const std::string text = l10n::tr("Keep awake until you turn it off");
    return text;
}
const std::string& addedTimeTitle() {
    static const std::string text = l10n::tr("+30 min");
    return text;
}
const std::string& spokenAddedTime() {
    static const std::string text = l10n::tr("Add 30 minutes");
    return text;
}
const std::string& endedMessage() {
    static const std::string text = l10n::tr("Keep awake ended. Your computer can sleep again.");
    return text;
}

// A lasting choice counts elapsed time and ignores the calendar; only a clock time needs it.
std::optional<Date> deadline(const Choice& choice, Date now, const DayCalendar& calendar) {
    if (const auto* lasting = std::get_if<Choice::Lasting>(&choice.value))
        return now.addingSeconds(static_cast<double>(lasting->minutes) * 60.0);
    if (const auto* until = std::get_if<Choice::Until>(&choice.value))
        return nextOccurrence(until->time, now, calendar);
    return std::nullopt;
}

Date nextOccurrence(const TimeOfDay& time, Date after, const DayCalendar& calendar) {
    const Date fallback = after.addingSeconds(86400);
    auto icuCalendar = makeCalendar(calendar);
    // A non-finite instant is kept out of the calendar arithmetic.
    if (!icuCalendar || !std::isfinite(after.secondsSince1970)) return fallback;
    std::optional<Date> day = after;
    // Today's occurrence may have passed, so the following days are tried too; the loop also ends
    // when the next day cannot be computed.
    for (int offset = 0; offset < 3 && day; ++offset) {
        // The earlier reading of a repeated time must be tried first. If 1:30 comes twice and it
        // is 1:45 for the first time, the first 1:30 is past and the second, 45 minutes ahead, is
        // returned. On ordinary days both readings are the same instant.
        for (auto repeated : {UCAL_WALLTIME_FIRST, UCAL_WALLTIME_LAST}) {
            const auto at = onDay(*icuCalendar, *day, time, repeated);
            if (at && *at > after) return *at;
        }
        day = days::adding(1, *day, calendar);
    }
    return fallback;
}

TimeOfDay timeOfDay(Date date, const DayCalendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    // Failure gives midnight, which a caller cannot tell from a real 0:00.
    if (!icuCalendar) return {};
    UErrorCode status = U_ZERO_ERROR;
    icuCalendar->setTime(date.milliseconds(), status);
    const int32_t hour = icuCalendar->get(UCAL_HOUR_OF_DAY, status);
    const int32_t minute = icuCalendar->get(UCAL_MINUTE, status);
    if (U_FAILURE(status)) return {};
    return TimeOfDay(hour, minute);
}

TimeOfDay suggestedUntil(Date now, const DayCalendar& calendar) {
    auto icuCalendar = makeCalendar(calendar);
    int32_t hour = 0, minute = 0, second = 0;
    if (icuCalendar) {
        UErrorCode status = U_ZERO_ERROR;
        icuCalendar->setTime(now.milliseconds(), status);
        hour = icuCalendar->get(UCAL_HOUR_OF_DAY, status);
        minute = icuCalendar->get(UCAL_MINUTE, status);
        second = icuCalendar->get(UCAL_SECOND, status);
        if (U_FAILURE(status)) hour = minute = second = 0;
    }
    // A started hour is skipped so that at least one hour remains: 14:00:00 suggests 15:00,
    // 14:00:01 suggests 16:00. The constructor wraps 23:10's hour 25 to 1:00. Without a calendar
    // the zeros give 1:00.
    return TimeOfDay(hour + ((minute != 0 || second != 0) ? 2 : 1), 0);
}

// Taking the later of the two gives a deadline already past the full 30 minutes from now.
Date extended(Date deadline, Date now) { return std::max(deadline, now).addingSeconds(addedTime); }

bool hasEnded(Date deadline, Date startedAt, Date now) { return now >= deadline || now < startedAt; }

std::string title(int64_t minutes) {
    const long long hours = minutes / 60, rest = minutes % 60;
    if (minutes < 60) return l10n::trPlural("%lld minute", "%lld minutes", minutes);
    if (rest == 0) return l10n::trPlural("%lld hour", "%lld hours", hours);
    if (hours == 1) return l10n::trPlural("1 hour %lld minute", "1 hour %lld minutes", rest);
    // The plural form follows the minutes alone, which is why exactly one hour has its own wording
    // above. 150 minutes gives hours 2 and rest 30.
    return l10n::trPlural("%lld hours %lld minute", "%lld hours %lld minutes", rest, {hours, rest});
}

std::string spokenTitle(int64_t minutes) { return l10n::tr("Keep awake for %@", {title(minutes)}); }

std::optional<int64_t> minutesLeft(Date until, Date now) {
    const double left = until.secondsSince(now);
    // Written as a negation so that a NaN difference also gives none.
    if (!(left > 60)) return std::nullopt;
    // Rounding up after taking off half a minute sends halves down: 90 seconds give 1, 91 give 2.
    return static_cast<int64_t>(std::ceil((left - 30) / 60));
}

std::string timeLeft(Date until, Date now) {
    const auto minutes = minutesLeft(until, now);
    if (!minutes) return l10n::tr("less than a minute left");
    const long long m = *minutes;
    if (m < 60) return l10n::tr("%lld min left", {m});
    if (m % 60 == 0) return l10n::tr("%lld h left", {m / 60});
    return l10n::tr("%lld h %lld min left", {m / 60, m % 60});
}

std::string spokenTimeLeft(Date until, Date now) {
    const auto minutes = minutesLeft(until, now);
    if (!minutes) return lookedUp("spoken.lessThanAMinuteLeft", "less than a minute left");
    const long long m = *minutes, hours = m / 60, rest = m % 60;
    if (m < 60) return l10n::trPlural("%lld minute left", "%lld minutes left", m);
    if (rest == 0) return l10n::trPlural("%lld hour left", "%lld hours left", hours);
    if (hours == 1) return l10n::trPlural("1 hour %lld minute left", "1 hour %lld minutes left", rest);
    return l10n::trPlural("%lld hours %lld minute left", "%lld hours %lld minutes left", rest, {hours, rest});
}

std::string countdownLine(Date until, Date now) { return l10n::tr("Awake · %@", {timeLeft(until, now)}); }

std::string spokenCountdown(Date until, Date now) {
    return l10n::tr("Keeping this computer awake, %@", {spokenTimeLeft(until, now)});
}

std::optional<Date> nextWordingChange(Date until, Date after) {
    const double left = until.secondsSince(after);
    if (!(left > 0)) return std::nullopt;
    const auto minutes = minutesLeft(until, after);
    // Under a minute the wording stays the same until the deadline itself.
    if (!minutes) return until;
    // The count m is shown until 60m - 30 seconds are left. With 200 seconds left it reads 3, and
    // changes at 150.
    const double x = static_cast<double>(*minutes) * 60 - 30;
    // For a count of 1 the formula gives 30, but minutesLeft() already gives none at 60 seconds,
    // so the change comes there.
    if (x <= 60) return until.addingSeconds(-60);
    return until.addingSeconds(-x);
}

std::string untilLine(const TimeOfDay& time, Date now, const DayCalendar& calendar) {
    const Date target = nextOccurrence(time, now, calendar);
    const std::string clock = days::shortTime(target, calendar);
    // The day is judged by the instant found, not by comparing clock times, so a time moved by a
    // clock change is still worded by the day it falls on.
    if (days::sameDay(target, now, calendar)) return l10n::tr("Until %@", {clock});
    return l10n::tr("Until %@ tomorrow", {clock});
}

}  // namespace corvane::KeepAwakeTimer
