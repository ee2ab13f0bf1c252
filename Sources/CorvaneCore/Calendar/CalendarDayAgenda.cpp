/*
 * Relates a list of events to the present moment, names a day relative to another, and sizes the
 * cells of a day strip. Past and focus checks both ask first whether the list reflects now, so on
 * another day nothing counts as over and the focus stays at 0.
 */
#include "Calendar/CalendarDayAgenda.hpp"

#include <algorithm>
#include <cmath>

#include "Text/Localization.hpp"

namespace corvane {

bool CalendarDayAgenda::reflectsNow(std::optional<Date> day, Date now, const DayCalendar& calendar) {
    return !day || days::sameDay(*day, now, calendar);
}

bool CalendarDayAgenda::isPast(const Event& event, std::optional<Date> day, Date now, const DayCalendar& calendar) {
    if (event.isAllDay) return false;
    if (!reflectsNow(day, now, calendar)) return false;
    return event.end <= now;
}

size_t CalendarDayAgenda::focusIndex(const std::vector<Event>& events, std::optional<Date> day, Date now,
                                     const DayCalendar& calendar) {
    if (!reflectsNow(day, now, calendar)) return 0;
    // Only the end is compared, so an event under way qualifies. The list's own order decides
    // which is first.
    for (size_t i = 0; i < events.size(); ++i)
        if (!events[i].isAllDay && events[i].end > now) return i;
    return 0;
}

std::optional<std::string> EventDayLabel::label(Date date, Date reference, const DayCalendar& calendar) {
    auto count = days::distance(reference, date, calendar);
    if (count && *count == 0) return std::nullopt;
    if (count && *count == -1) return l10n::tr("Yesterday");
    if (count && *count == 1) return l10n::tr("Tomorrow");
    return days::formatted(date, "EEE", calendar);
}

double DayStripFit::cellWidth(double width, double minimum, double spacing) {
    if (std::isfinite(width) && minimum > 0 && minimum < width) {
        // With width 320, minimum 50 and spacing 10, floor(330 / 60) gives 5 cells, each (320 -
        // 40) / 5 = 56 wide.
        double count = std::max(1.0, std::floor((width + spacing) / (minimum + spacing)));
        return (width - spacing * (count - 1)) / count;
    }
    return minimum;
}

}  // namespace corvane
