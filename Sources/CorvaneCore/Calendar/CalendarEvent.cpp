/*
 * Orders and filters calendar events, finds the days they touch, and writes the agenda's labels
 * and time lines. The upcoming list is sorted and cut first, and the glance then takes its first
 * match from such a list. The functions keep no state: the present moment comes in as an argument,
 * so one value should serve all calls for the same view.
 */
#include "Calendar/CalendarEvent.hpp"

#include <algorithm>

#include "Calendar/CalendarDayAgenda.hpp"
#include "Text/Localization.hpp"

namespace corvane::CalendarRules {

bool comesBefore(const CalendarEvent& a, const CalendarEvent& b) {
    // Timed events come before all-day ones whatever their starts, so a cut to the limit drops
    // all-day events first.
    if (a.isAllDay != b.isAllDay) return !a.isAllDay;
    return a.start < b.start;
}

std::vector<CalendarEvent> sorted(std::vector<CalendarEvent> events) {
    // The stable sort leaves events with equal starts, and all-day events of the same start, in
    // the order they came.
    std::stable_sort(events.begin(), events.end(), comesBefore);
    return events;
}

std::vector<CalendarEvent> upcoming(std::vector<CalendarEvent> events, Date now) {
    // An event ending exactly now is already over and goes.
    std::erase_if(events, [&](const CalendarEvent& event) { return !(event.end > now); });
    events = sorted(std::move(events));
    if (events.size() > upcomingLimit) events.resize(upcomingLimit);
    return events;
}

bool isSoon(const CalendarEvent& event, Date now) {
    if (event.isAllDay) return false;
    const double s = event.start.secondsSince1970 - now.secondsSince1970;
    // Positive seconds lie ahead: an event counts from under ten minutes before its start until
    // under five minutes after it. 599 is soon, 600 is not; -299 is, -300 is not.
    return s < 600 && s > -300;
}

std::optional<CalendarEvent> glanceEvent(const std::vector<CalendarEvent>& upcoming, Date now) {
    for (size_t i = 0; i < upcoming.size() && i < upcomingLimit; ++i)
        if (isSoon(upcoming[i], now)) return upcoming[i];
    return std::nullopt;
}

std::set<Date> markedDays(const std::vector<CalendarEvent>& events, Date to, const DayCalendar& calendar) {
    std::set<Date> marked;
    for (const auto& event : events) {
        Date day = days::startOfDay(event.start, calendar);
        // The end's own day is included: an event from Monday 22:00 to Tuesday 00:00 marks both
        // days. The bound `to` itself is excluded.
        const Date last = days::startOfDay(event.end, calendar);
        while (day <= last && day < to) {
            marked.insert(day);
            auto next = days::adding(1, day, calendar);
            if (!next) break;
            // Each step is brought back to the start of its day, so that events sharing a day
            // insert the same key into the set.
            day = days::startOfDay(*next, calendar);
        }
    }
    return marked;
}

std::set<Date> markedDays(const std::vector<CalendarEvent>& events, Date from, Date to, const DayCalendar& calendar) {
    const Date first = days::startOfDay(from, calendar);
    std::vector<CalendarEvent> clamped;
    clamped.reserve(events.size());
    for (const auto& event : events) {
        // Outside the strip: marks nothing there. An event ending at the strip's first midnight
        // still marks that day, as midnight begins it.
        if (event.end < first || !(event.start < to)) continue;
        CalendarEvent inside = event;
        // Clamping keeps the day-by-day walk within the strip, however long ago an event began or
        // however late it ends.
        if (inside.start < first) inside.start = first;
        if (to < inside.end) inside.end = to;
        clamped.push_back(std::move(inside));
    }
    return markedDays(clamped, to, calendar);
}

std::string scopeLabel(std::optional<Date> selectedDay, Date now, const DayCalendar& calendar) {
    if (!selectedDay) return l10n::tr("Next 24 hours");
    if (days::sameDay(*selectedDay, now, calendar)) return l10n::tr("Today");
    if (auto next = days::adding(1, now, calendar); next && days::sameDay(*selectedDay, *next, calendar))
        return l10n::tr("Tomorrow");
    if (auto before = days::adding(-1, now, calendar); before && days::sameDay(*selectedDay, *before, calendar))
        return l10n::tr("Yesterday");
    return days::formatted(*selectedDay, "EEEEd", calendar);
}

std::string emptyNote(std::optional<Date> selectedDay, Date now, const DayCalendar& calendar) {
    if (!selectedDay) return l10n::tr("No meetings in the next 24 hours.");
    if (days::sameDay(*selectedDay, now, calendar)) return l10n::tr("Nothing left today.");
    return l10n::tr("Nothing on %@.", {days::formatted(*selectedDay, "EEEEdMMM", calendar)});
}

std::string timeLine(const CalendarEvent& event, std::optional<Date> day, Date now, const DayCalendar& calendar) {
    const std::string range =
        days::shortTime(event.start, calendar) + " \u2013 " + days::shortTime(event.end, calendar);
    if (day && !days::sameDay(*day, now, calendar)) return range;
    std::optional<std::string> dayWord;
    // Only the default list needs a day word, as it can run past midnight; an event starting today
    // gets none.
    if (!day) dayWord = EventDayLabel::label(event.start, now, calendar);
    auto withDay = [&](const std::string& text) { return dayWord ? *dayWord + " \u00b7 " + text : text; };
    // Must come before the start is compared: an ended event has also started, and would otherwise
    // read as going on now.
    if (CalendarDayAgenda::isPast({event.start, event.end, event.isAllDay}, day, now, calendar)) return withDay(range);
    const double s = event.start.secondsSince1970 - now.secondsSince1970;
    if (s <= 0) return l10n::tr("now · until %@", {days::shortTime(event.end, calendar)});
    if (s < 3600) {
        // Whole minutes, rounded down but at least 1: 150 s gives 2, 30 s gives 1. This form
        // carries no day word, so at 23:50 a meeting at 00:10 reads as 20 minutes away.
        long long minutes = std::max<long long>(1, static_cast<long long>(s / 60));
        return l10n::tr("in %lldm · %@", {minutes, days::shortTime(event.start, calendar)});
    }
    return withDay(days::shortTime(event.start, calendar));
}

std::string monthLabel(std::optional<Date> selectedDay, Date today, const DayCalendar& calendar) {
    const Date reference = selectedDay.value_or(today);
    // The year is shown only when the selected day falls outside today's year.
    if (days::sameYear(reference, today, calendar)) return days::formatted(reference, "MMM", calendar);
    return days::formatted(reference, "MMMy", calendar);
}

std::vector<Date> stripDays(Date today, const DayCalendar& calendar) {
    std::vector<Date> list;
    // Seven days back to 44 ahead, both included, makes 52 entries; a day the calendar cannot
    // compute is left out, so positions are not fixed offsets.
    for (int n = -7; n <= 44; ++n)
        if (auto day = days::adding(n, today, calendar)) list.push_back(days::startOfDay(*day, calendar));
    return list;
}

std::string earlierText(long long count, bool shown) {
    if (shown) return l10n::tr("Hide earlier");
    if (count == 1) return l10n::tr("1 earlier");
    return l10n::tr("%lld earlier", {count});
}

std::string earlierAccessibility(long long count, bool shown) {
    if (shown) return l10n::tr("Hide earlier events");
    return l10n::tr("Show %lld earlier events", {count});
}

}  // namespace corvane::CalendarRules
