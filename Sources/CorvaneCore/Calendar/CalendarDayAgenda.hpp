#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.hpp"
#include "Text/CalendarDays.hpp"

namespace corvane {

// The agenda of one day: whether it reflects now, which events are over, which comes into view.
namespace CalendarDayAgenda {

struct Event {
    Date start;
    Date end;
    bool isAllDay = false;

    bool operator==(const Event&) const = default;
};

// True for the default list (no day) and for today.
bool reflectsNow(std::optional<Date> day, Date now, const DayCalendar& calendar = {});
// Ended at or before now, on the default list or today; all-day events never are.
bool isPast(const Event& event, std::optional<Date> day, Date now, const DayCalendar& calendar = {});
// The first timed event not over yet (0 when none, or on another day).
size_t focusIndex(const std::vector<Event>& events, std::optional<Date> day, Date now,
                  const DayCalendar& calendar = {});

}  // namespace CalendarDayAgenda

namespace EventDayLabel {
// "Yesterday", "Tomorrow" or the abbreviated weekday before an event's time on another day; none
// on the reference day.
std::optional<std::string> label(Date date, Date reference, const DayCalendar& calendar = {});
}  // namespace EventDayLabel

namespace DayStripFit {
// The width of one day cell so that a whole number of cells with their gaps fills the strip.
double cellWidth(double width, double minimum, double spacing);
}  // namespace DayStripFit

}  // namespace corvane
