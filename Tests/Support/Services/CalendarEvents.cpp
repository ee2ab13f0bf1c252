/*
 * Builds iCalendar text from the inside out: the time helpers format a moment, vevent() wraps
 * properties in a block, and timedEvent() combines them.
 */
#include "Support/Services/CalendarEvents.hpp"

#include <ctime>

namespace corvane::test {

std::string icalTime(Date date) {
    std::time_t seconds = std::time_t(date.secondsSince1970);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// The local time zone decides the day: 23:30 UTC on 14 March gives "20260315" in a zone one hour
// ahead of UTC.
std::string icalDay(Date date) {
    std::time_t seconds = std::time_t(date.secondsSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// The closing line is appended directly to `lines`, so a missing final "\r\n" there would run the
// two together.
std::string vevent(const std::string& uid, const std::string& summary, const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:" + summary + "\r\n" + lines +
           "END:VEVENT\r\n";
}

// A start of 09:30:00 UTC gives a DTEND of 10:00:00 UTC, 1800 seconds later.
std::string timedEvent(const std::string& uid, Date start, const std::string& lines) {
    return vevent(uid, uid,
                  "DTSTART:" + icalTime(start) + "\r\nDTEND:" + icalTime(start.addingSeconds(1800)) + "\r\n" + lines);
}

}  // namespace corvane::test
