#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CallDetection/MeetingLink.hpp"
#include "Foundation/Date.hpp"
#include "Text/CalendarDays.hpp"

namespace corvane {

// A calendar's colour as sRGB components, 0 to 1.
struct CalendarColor {
    double red = 0;
    double green = 0;
    double blue = 0;

    bool operator==(const CalendarColor&) const = default;
};

// One event (one occurrence of a repeating one) as the calendar widget shows it.
struct CalendarEvent {
    std::string id;
    std::string title;
    Date start;
    Date end;
    std::string calendarID;
    std::optional<CalendarColor> color;
    std::optional<MeetingLink> meeting;
    bool isAllDay = false;

    bool operator==(const CalendarEvent&) const = default;
};

// The widget's rules over events, without the store: the order of lists, the default list, the
// glance, the week strip's markers and the texts the agenda shows. Pure.
namespace CalendarRules {

// Timed events before all-day ones, then earlier start first; equal ones keep their order.
bool comesBefore(const CalendarEvent& a, const CalendarEvent& b);
std::vector<CalendarEvent> sorted(std::vector<CalendarEvent> events);

// How many events the default list keeps, and how far ahead and back it reads.
inline constexpr size_t upcomingLimit = 3;
inline constexpr double lookAhead = 86400;
inline constexpr double lookBack = 300;

// The default list from the events overlapping the next 24 hours: not ended, sorted, at most three.
std::vector<CalendarEvent> upcoming(std::vector<CalendarEvent> events, Date now);

// A timed event starting less than 10 minutes from now or less than 5 minutes ago.
bool isSoon(const CalendarEvent& event, Date now);
// The first event of the (at most three) upcoming ones that is soon.
std::optional<CalendarEvent> glanceEvent(const std::vector<CalendarEvent>& upcoming, Date now);

// The starts of the days from `from` up to (not including) `to` that the events touch; an event
// that began before `from` marks its earlier days too, and one ending at midnight marks the day
// that midnight begins.
std::set<Date> markedDays(const std::vector<CalendarEvent>& events, Date to, const DayCalendar& calendar = {});
// The same within the strip's days only, from the day of `from` up to `to`: each event is clamped
// to them before its days are walked, so an event from the year 1000 costs as little as one of today.
std::set<Date> markedDays(const std::vector<CalendarEvent>& events, Date from, Date to,
                          const DayCalendar& calendar = {});

// The heading over the list: "Next 24 hours", "Today", "Tomorrow", "Yesterday" or the weekday
// and day of the month.
std::string scopeLabel(std::optional<Date> selectedDay, Date now, const DayCalendar& calendar = {});
// The one-line note of an empty list.
std::string emptyNote(std::optional<Date> selectedDay, Date now, const DayCalendar& calendar = {});
// The time line of an event row: when it is, seen from now.
std::string timeLine(const CalendarEvent& event, std::optional<Date> day, Date now, const DayCalendar& calendar = {});
// The week strip's month over its days: the picked day's month (and year when not this year).
std::string monthLabel(std::optional<Date> selectedDay, Date today, const DayCalendar& calendar = {});
// The 52 days from a week before today to 44 days after it.
std::vector<Date> stripDays(Date today, const DayCalendar& calendar = {});
// The earlier-events toggle: its text and its spoken label.
std::string earlierText(long long count, bool shown);
std::string earlierAccessibility(long long count, bool shown);

}  // namespace CalendarRules
}  // namespace corvane
