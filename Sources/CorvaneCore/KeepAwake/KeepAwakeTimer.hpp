#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Foundation/Date.hpp"
#include "Text/CalendarDays.hpp"

namespace corvane {

// The keep-awake choices and how they become deadlines and words. Every function takes the
// present, the calendar (time zone and locale) as arguments and reads no clock.
namespace KeepAwakeTimer {

// A time on the 24-hour clock; any hour and minute are wrapped into the day.
struct TimeOfDay {
    int64_t hour = 0;
    int64_t minute = 0;

    TimeOfDay() = default;
    TimeOfDay(int64_t hour, int64_t minute);
    int64_t minutesAfterMidnight() const { return hour * 60 + minute; }
    // Moved by whole steps of `untilStep` minutes on the quarter-hour grid; a time off the grid
    // first snaps to it in the direction of the step.
    TimeOfDay stepped(int64_t steps) const;
    bool operator==(const TimeOfDay&) const = default;
};

struct Choice {
    struct Lasting {
        int64_t minutes = 0;
        bool operator==(const Lasting&) const = default;
    };
    struct Until {
        TimeOfDay time;
        bool operator==(const Until&) const = default;
    };
    struct UntilTurnedOff {
        bool operator==(const UntilTurnedOff&) const = default;
    };
    std::variant<Lasting, Until, UntilTurnedOff> value;

    static Choice lasting(int64_t minutes) { return {Lasting{minutes}}; }
    static Choice until(TimeOfDay time) { return {Until{time}}; }
    static Choice untilTurnedOff() { return {UntilTurnedOff{}}; }
    bool operator==(const Choice&) const = default;
};

inline constexpr int64_t lengths[] = {30, 60, 120, 240};
inline constexpr double addedTime = 1800;
inline constexpr int64_t untilStep = 15;
inline Choice singleClick() { return Choice::untilTurnedOff(); }

const std::string& untilTitle();
const std::string& spokenUntilTitle();
const std::string& untilTurnedOffTitle();
const std::string& spokenUntilTurnedOffTitle();
const std::string& addedTimeTitle();
const std::string& spokenAddedTime();
const std::string& endedMessage();

// When the choice ends; none for until turned off.
std::optional<Date> deadline(const Choice& choice, Date now, const DayCalendar& calendar = {});
// The next instant strictly after `after` at which the clock shows `time` (on the minute). A time
// skipped by the clock gives the first instant after the gap; a repeated one the first of the two
// still ahead; when nothing is found, one day after `after`.
Date nextOccurrence(const TimeOfDay& time, Date after, const DayCalendar& calendar = {});
// On the hour, one to two hours ahead.
TimeOfDay suggestedUntil(Date now, const DayCalendar& calendar = {});
// The deadline after one add-time action: the later of the deadline and now, plus 30 minutes.
Date extended(Date deadline, Date now);
// At or past the deadline, or before the start (the clock was set back).
bool hasEnded(Date deadline, Date startedAt, Date now);

std::string title(int64_t minutes);
std::string spokenTitle(int64_t minutes);
// Whole minutes left as shown, rounded to the nearest with a half rounding down; none under a
// minute (60 seconds or less).
std::optional<int64_t> minutesLeft(Date until, Date now);
std::string timeLeft(Date until, Date now);
std::string spokenTimeLeft(Date until, Date now);
std::string countdownLine(Date until, Date now);
std::string spokenCountdown(Date until, Date now);
// The next instant after `after` at which the time left reads differently; none once it is over.
std::optional<Date> nextWordingChange(Date until, Date after);
// "Until 6:00 PM" or "Until 1:00 AM tomorrow", in the calendar's zone and locale.
std::string untilLine(const TimeOfDay& time, Date now, const DayCalendar& calendar = {});
// The hour and minute that `date` shows in the calendar.
TimeOfDay timeOfDay(Date date, const DayCalendar& calendar = {});

}  // namespace KeepAwakeTimer
}  // namespace corvane
