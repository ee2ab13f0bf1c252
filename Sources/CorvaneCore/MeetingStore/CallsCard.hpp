#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CallDetection/MeetingLink.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "Text/CalendarDays.hpp"

// The recent-calls card: its rows, days and week count made from the stored calls, and the small
// time, count and button texts every call view shares. Pure functions: the caller passes the time,
// the calendar and the reader of a call's notes page. Safe on any thread.
namespace corvane::CallsCard {

// The calendar the day and time texts follow (empty fields: the machine's zone, the current locale).
using Calendar = DayCalendar;

struct Row {
    std::string folder;  // the call folder's own name; the row's identity
    std::string title;
    Date startedAt;
    Date endedAt;
    int64_t todos = 0;
    std::string appId;
    std::optional<MeetingLink::Provider> site;
    std::optional<int64_t> people;
    bool fromRecording = false;

    // The number of people when more than two took part.
    std::optional<int64_t> crowd() const;

    bool operator==(const Row&) const = default;
};

struct Day {
    Date start;  // the first instant of the day; the day's identity
    std::string heading;
    std::vector<Row> rows;

    bool operator==(const Day&) const = default;
};

inline constexpr size_t limit = 6;

using StoredCall = std::pair<std::filesystem::path, MeetingRecord>;
using PageReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// The newest finished calls, at most `limit`; the notes page is read only for those.
std::vector<Row> rows(const std::vector<StoredCall>& calls, const PageReader& page);
// The rows grouped by the day they started, newest day first, rows in their given order.
std::vector<Day> days(const std::vector<Row>& rows, Date now, const Calendar& calendar);
// Finished calls that started in the week holding `now` (both ends of the week included).
int64_t thisWeek(const std::vector<StoredCall>& calls, Date now, const Calendar& calendar);

// "Today", "Yesterday", a short date with the weekday this year, else a short date with the year.
std::string dayHeading(Date date, Date now, const Calendar& calendar);
std::string day(Date date, Date now, const Calendar& calendar);

// Joined texts of a call's times.
std::string when(Date startedAt, std::optional<Date> endedAt, Date now, const Calendar& calendar);
std::string header(Date startedAt, std::optional<Date> endedAt, Date now, const Calendar& calendar);
std::string dayAndClock(Date startedAt, std::optional<Date> endedAt, Date now, const Calendar& calendar);
std::string span(Date from, Date to, const Calendar& calendar);
std::string clock(Date from, Date to, const Calendar& calendar);

// The locale's short clock time of a date, and of the moment `seconds` into a call (never before
// its start).
std::string time(Date date, const Calendar& calendar);
std::string time(double seconds, Date into, const Calendar& calendar);
// "%lld min", whole minutes to the nearest, at least 1.
std::string length(Date from, Date to);

std::optional<std::string> todos(int64_t count);
// Unticked to-do boxes on a notes page; 0 without a page.
int64_t openTodos(const std::optional<std::string>& page);
// Every white-space separated word of the query is found in one of the texts, ignoring case and
// diacritics; a query without words matches anything.
bool matches(std::string_view query, const std::vector<std::string>& texts);

// A call's texts folded once, for searching it again and again as a query is typed: a query's
// folded words never hold a line break, so joined at line breaks no word is found across two texts.
struct SearchText {
    std::string folded;
    bool operator==(const SearchText&) const = default;
};
SearchText searchText(const std::vector<std::string>& texts);
// A query's words folded as `matches` compares them.
std::vector<std::string> queryNeedles(std::string_view query);
// Whether every needle is in the text; what `matches` answers for the texts and the query.
bool matches(const std::vector<std::string>& needles, const SearchText& text);
// Whether whatever `narrower` matches is matched by `wider` too, so that a search for `narrower`
// need look only among the hits of `wider`.
bool narrows(const std::vector<std::string>& narrower, const std::vector<std::string>& wider);
std::optional<std::string> weekLine(int64_t count);

std::optional<std::string> handLabel(MeetingNotesFlow::HandButton button);
std::string handHelp(MeetingNotesFlow::HandButton button);

const std::string& title();
const std::string& allCalls();
const std::string& emptyTitle();
const std::string& emptyLine();
const std::string& emptyRoomLine();

}  // namespace corvane::CallsCard
