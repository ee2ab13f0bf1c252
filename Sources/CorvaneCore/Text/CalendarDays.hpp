#pragma once

#include <optional>
#include <string>

#include "Foundation/Date.hpp"

namespace corvane {

// The calendar that day arithmetic and day texts follow. Empty fields mean the machine's time zone
// and the current locale; the locale decides the first weekday and the date and clock patterns.
struct DayCalendar {
    std::string timeZone;
    std::string locale;

    bool operator==(const DayCalendar&) const = default;
};

// Days as a calendar counts them, on ICU: starts of day, whole-day steps that keep the clock time
// across daylight-saving changes, and the locale's date and clock texts. Pure functions, each with
// a calendar of its own, so they are safe on any thread.
namespace days {

// The first instant of the day that holds `date`.
Date startOfDay(Date date, const DayCalendar& calendar = {});
// `date` moved by `count` days on the day component (not 24-hour spans); none when the calendar
// cannot produce it.
std::optional<Date> adding(int count, Date date, const DayCalendar& calendar = {});
bool sameDay(Date a, Date b, const DayCalendar& calendar = {});
bool sameYear(Date a, Date b, const DayCalendar& calendar = {});
// Whole days from the day of `from` to the day of `to` (negative when `to` is earlier).
std::optional<int> distance(Date from, Date to, const DayCalendar& calendar = {});
// The weekday, 1 (Sunday) to 7 (Saturday), and the locale's first weekday in the same numbering.
int weekday(Date date, const DayCalendar& calendar = {});
int firstWeekday(const DayCalendar& calendar = {});
// The date through the locale's best pattern for a skeleton of ICU fields ("EEEdMMM", "MMM").
std::string formatted(Date date, const char* skeleton, const DayCalendar& calendar = {});
// The locale's short clock time, no date.
std::string shortTime(Date date, const DayCalendar& calendar = {});
// The locale's complete date (weekday, day, month and year), no time.
std::string completeDate(Date date, const DayCalendar& calendar = {});

}  // namespace days
}  // namespace corvane
