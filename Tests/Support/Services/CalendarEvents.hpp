#pragma once

#include <string>

#include "Foundation/Date.hpp"

namespace corvane::test {

// The iCalendar text of the events a test seeds into evolution-data-server's calendars.

// A moment in UTC ("20260314T093000Z").
std::string icalTime(Date date);
// The local day a moment falls on ("20260314"), for an all-day event.
std::string icalDay(Date date);
// A VEVENT block with its uid, summary and further lines (each ending in "\r\n").
std::string vevent(const std::string& uid, const std::string& summary, const std::string& lines);
// A half-hour VEVENT from `start`, its summary its uid, with further lines.
std::string timedEvent(const std::string& uid, Date start, const std::string& lines = "");

}  // namespace corvane::test
