/*
 * Checks the rules that turn calendar events into lists, day marks, labels and time texts, with
 * "now" passed in so that no result depends on the real clock. Most cases are built from one fixed
 * Wednesday afternoon in Madrid by adding hours or calendar days to it. Bounds are tested on the
 * exact second, and days are counted by the calendar because the strip crosses a clock change. The
 * last test leaves the event rules and checks the date formatting beneath them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Calendar/CalendarDayAgenda.hpp"
#include "Calendar/CalendarEvent.hpp"
#include "Text/CalendarDays.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

namespace {

const DayCalendar kMadrid{"Europe/Madrid", "en_US"};
// 2026-03-04 (a Wednesday) 14:00 in Madrid.
const Date kWedTwoPM{1772629200};

// Offsets are elapsed hours from 14:00, so at(-1) is 13:00, at(-4.5) is 9:30 and at(10) is
// midnight on Thursday.
Date at(double hours) { return kWedTwoPM.addingSeconds(hours * 3600); }

CalendarEvent timed(std::string id, Date start, Date end) {
    CalendarEvent event;
    event.id = std::move(id);
    event.title = event.id;
    event.start = start;
    event.end = end;
    return event;
}

// The end is a fixed 86400 seconds on, which is the next midnight only when the day has 24 hours.
// The days used here do; 29 March in Madrid would not.
CalendarEvent allDay(std::string id, Date start) {
    CalendarEvent event = timed(std::move(id), start, start.addingSeconds(86400));
    event.isAllDay = true;
    return event;
}

// Keeps the order of the events, so comparing the result checks sorting as well as membership.
std::vector<std::string> ids(const std::vector<CalendarEvent>& events) {
    std::vector<std::string> out;
    for (const auto& event : events) out.push_back(event.id);
    return out;
}

class CalendarEventTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
};

TEST_F(CalendarEventTest, TheDefaultListKeepsThreeTimedFirstAndDropsEnded) {
    const Date today = days::startOfDay(kWedTwoPM, kMadrid);
    // The input is deliberately out of order. "ended" stops exactly at now and is already dropped.
    // "running" began at 11:00 and comes before "late" at 19:00. All-day events follow the timed
    // ones by date, so the limit of three keeps "day1" and cuts "day2".
    std::vector<CalendarEvent> events{allDay("day2", today.addingSeconds(86400)), timed("ended", at(-1), kWedTwoPM),
                                      timed("late", at(5), at(6)), allDay("day1", today),
                                      timed("running", at(-3), at(1))};
    EXPECT_EQ(ids(CalendarRules::upcoming(events, kWedTwoPM)), (std::vector<std::string>{"running", "late", "day1"}));
}

TEST_F(CalendarEventTest, TheGlanceWindowIsOpenAtBothEnds) {
    struct Case {
        double startOffset;
        bool allDay;
        bool glances;
    };
    // An event glances from less than ten minutes before its start to less than five minutes after
    // it: 599 and -299 pass, 600 and -300 do not. An all-day event is left out even with its start
    // inside the window.
    const Case cases[] = {
        {599, false, true}, {600, false, false}, {-299, false, true}, {-300, false, false}, {60, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startOffset);
        auto event = timed("e", kWedTwoPM.addingSeconds(c.startOffset), at(2));
        event.isAllDay = c.allDay;
        EXPECT_EQ(CalendarRules::glanceEvent({event}, kWedTwoPM).has_value(), c.glances);
    }
    // Only the first three are looked at.
    std::vector<CalendarEvent> four{timed("a", at(2), at(3)), timed("b", at(2), at(3)), timed("c", at(2), at(3)),
                                    timed("d", kWedTwoPM.addingSeconds(60), at(3))};
    EXPECT_EQ(CalendarRules::glanceEvent(four, kWedTwoPM), std::nullopt);
}

TEST_F(CalendarEventTest, MarkedDaysSpanEveryTouchedDay) {
    const Date today = days::startOfDay(kWedTwoPM, kMadrid);
    // Steps by calendar day and then snaps to midnight. Adding 45 times 86400 seconds instead
    // would land on 01:00, because the clocks go forward on 29 March, and would match no marked
    // day.
    auto day = [&](int n) { return days::startOfDay(*days::adding(n, today, kMadrid), kMadrid); };
    // This end is exclusive: an event that runs from day 44 to day 50 marks day 44 and not day 45.
    const Date to = day(45);
    // 23:00 to 01:00 marks both days; 10:00 to midnight marks the day midnight begins.
    auto overnight = timed("night", day(1).addingSeconds(23 * 3600), day(2).addingSeconds(3600));
    auto toMidnight = timed("midnight", day(5).addingSeconds(10 * 3600), day(6));
    EXPECT_EQ(CalendarRules::markedDays({overnight}, to, kMadrid), (std::set<Date>{day(1), day(2)}));
    EXPECT_EQ(CalendarRules::markedDays({toMidnight}, to, kMadrid), (std::set<Date>{day(5), day(6)}));
    // Three weeks begun ten days ago: every day from its first, before the window too.
    auto long_ = timed("long", day(-10), day(11));
    auto marked = CalendarRules::markedDays({long_}, to, kMadrid);
    // Days -10 to 11 make 22, since the midnight at which the event ends counts as touching day
    // 11. This form takes no start bound, so days before today are included.
    EXPECT_EQ(marked.size(), 22u);
    EXPECT_TRUE(marked.count(day(-10)));
    EXPECT_TRUE(marked.count(day(11)));
    // The window's end bounds the marks.
    EXPECT_EQ(CalendarRules::markedDays({timed("far", day(44), day(50))}, to, kMadrid), (std::set<Date>{day(44)}));
}

TEST_F(CalendarEventTest, TheStripsMarksWalkOnlyItsOwnDays) {
    const Date today = days::startOfDay(kWedTwoPM, kMadrid);
    auto day = [&](int n) { return days::startOfDay(*days::adding(n, today, kMadrid), kMadrid); };
    const Date from = day(-7);
    const Date to = day(45);
    // An all-day event from the year 1000 to tomorrow marks the strip's days up to tomorrow alone.
    auto ancient = timed("ancient", Date{-30610224000.0}, day(1));
    ancient.isAllDay = true;
    const auto marked = CalendarRules::markedDays({ancient}, from, to, kMadrid);
    // Days -7 to 1 make nine. Starting at the event's own first day would mean stepping through
    // about a thousand years before reaching the strip.
    EXPECT_EQ(marked.size(), 9u);
    // The set is ordered by date, so its first and last elements are the earliest and latest
    // marks.
    EXPECT_EQ(*marked.begin(), from);
    EXPECT_EQ(*marked.rbegin(), day(1));
    struct Case {
        const char* name;
        CalendarEvent event;
        std::set<Date> expected;
    };
    // The strip includes its first midnight and excludes its end. An event ending at midnight of
    // day -7 still marks that day, one ending at day -8 marks nothing, and one starting at day 45
    // is too late.
    const Case cases[] = {
        {"ended before the strip", timed("old", day(-30), day(-8)), {}},
        {"ends at the strip's first midnight", timed("edge", day(-9), day(-7)), {day(-7)}},
        {"begins at its end", timed("late", day(45), day(46)), {}},
        {"runs past its end", timed("far", day(44), day(4000)), {day(44)}},
        {"inside", timed("in", day(2).addingSeconds(3600), day(2).addingSeconds(7200)), {day(2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalendarRules::markedDays({c.event}, from, to, kMadrid), c.expected);
    }
}

TEST_F(CalendarEventTest, ScopeLabelsAndEmptyNotes) {
    const Date today = days::startOfDay(kWedTwoPM, kMadrid);
    // At 23:59 tomorrow is one minute away, so the label must come from comparing calendar days
    // and not from elapsed hours.
    const Date lateEvening = today.addingSeconds(23 * 3600 + 59 * 60);
    EXPECT_EQ(CalendarRules::scopeLabel(std::nullopt, kWedTwoPM, kMadrid), "Next 24 hours");
    EXPECT_EQ(CalendarRules::scopeLabel(today, kWedTwoPM, kMadrid), "Today");
    EXPECT_EQ(CalendarRules::scopeLabel(*days::adding(1, today, kMadrid), lateEvening, kMadrid), "Tomorrow");
    EXPECT_EQ(CalendarRules::scopeLabel(*days::adding(-1, today, kMadrid), kWedTwoPM, kMadrid), "Yesterday");
    // Two days from Wednesday the 4th there is no relative word left, so the label falls back to
    // the day number and weekday.
    EXPECT_EQ(CalendarRules::scopeLabel(*days::adding(2, today, kMadrid), kWedTwoPM, kMadrid), "6 Friday");
    EXPECT_EQ(CalendarRules::emptyNote(std::nullopt, kWedTwoPM, kMadrid), "No meetings in the next 24 hours.");
    EXPECT_EQ(CalendarRules::emptyNote(today, kWedTwoPM, kMadrid), "Nothing left today.");
    EXPECT_EQ(CalendarRules::emptyNote(*days::adding(2, today, kMadrid), kWedTwoPM, kMadrid),
              "Nothing on Friday, Mar 6.");
}

TEST_F(CalendarEventTest, TimeLines) {
    const Date today = days::startOfDay(kWedTwoPM, kMadrid);
    const Date tomorrow = *days::adding(1, today, kMadrid);
    // Ten minutes before midnight, so an event can be close in time and yet fall on the next day.
    const Date at2350 = today.addingSeconds(23 * 3600 + 50 * 60);
    struct Case {
        const char* name;
        CalendarEvent event;
        std::optional<Date> day;
        Date now;
        std::string expected;
    };
    // Minutes are rounded down but not below one: 30 s reads "in 1m" and 3599 s reads "in 59m". At
    // a full hour the countdown gives way to the plain time. The countdown also wins over the day
    // word, so 00:20 seen from 23:50 is "in 30m", while 9:00 gets "Tomorrow". A chosen day shows
    // the whole range. The space before AM and PM is U+202F, and an ordinary space would not
    // match.
    const Case cases[] = {
        {"in 30 s", timed("e", kWedTwoPM.addingSeconds(30), at(1)), std::nullopt, kWedTwoPM, "in 1m · 2:00\u202fPM"},
        {"in 59:59", timed("e", kWedTwoPM.addingSeconds(3599), at(2)), std::nullopt, kWedTwoPM,
         "in 59m · 2:59\u202fPM"},
        {"in an hour", timed("e", at(1), at(2)), std::nullopt, kWedTwoPM, "3:00\u202fPM"},
        {"starts now", timed("e", kWedTwoPM, at(1)), std::nullopt, kWedTwoPM, "now · until 3:00\u202fPM"},
        {"ended now", timed("e", at(-1), kWedTwoPM), std::nullopt, kWedTwoPM, "1:00\u202fPM \u2013 2:00\u202fPM"},
        {"another day", timed("e", tomorrow.addingSeconds(9 * 3600), tomorrow.addingSeconds(10 * 3600)), tomorrow,
         kWedTwoPM, "9:00\u202fAM \u2013 10:00\u202fAM"},
        {"past midnight soon", timed("e", tomorrow.addingSeconds(20 * 60), tomorrow.addingSeconds(3600)), std::nullopt,
         at2350, "in 30m · 12:20\u202fAM"},
        {"tomorrow morning", timed("e", tomorrow.addingSeconds(9 * 3600), tomorrow.addingSeconds(10 * 3600)),
         std::nullopt, at2350, "Tomorrow · 9:00\u202fAM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalendarRules::timeLine(c.event, c.day, c.now, kMadrid), c.expected);
    }
}

TEST_F(CalendarEventTest, AgendaPastFocusAndDayWords) {
    using CalendarDayAgenda::Event;
    const Date today = days::startOfDay(kWedTwoPM, kMadrid);
    const Date other = *days::adding(3, today, kMadrid);
    // An event that ends exactly at now is past. The same event is not past when another day is
    // chosen, and an all-day event is not past even a day after its end.
    EXPECT_TRUE(CalendarDayAgenda::isPast({at(-1), kWedTwoPM, false}, std::nullopt, kWedTwoPM, kMadrid));
    EXPECT_FALSE(CalendarDayAgenda::isPast({at(-1), kWedTwoPM, false}, other, kWedTwoPM, kMadrid));
    EXPECT_FALSE(CalendarDayAgenda::isPast({at(-48), at(-24), true}, std::nullopt, kWedTwoPM, kMadrid));
    // The first two ended at 9:30 and 11:00, and the third runs from 13:00 to 14:30, so the focus
    // is index 2, the first event not yet over.
    const std::vector<Event> list{
        {at(-5), at(-4.5), false}, {at(-4), at(-3), false}, {at(-1), at(0.5), false}, {at(1), at(2), false}};
    EXPECT_EQ(CalendarDayAgenda::focusIndex(list, today, kWedTwoPM, kMadrid), 2u);
    // The all-day entry is not past, yet the focus goes beyond it to the timed event at index 1.
    EXPECT_EQ(CalendarDayAgenda::focusIndex({{today, at(20), true}, {at(-1), at(1), false}}, std::nullopt, kWedTwoPM,
                                            kMadrid),
              1u);
    EXPECT_EQ(CalendarDayAgenda::focusIndex({{at(-3), at(-2), false}}, std::nullopt, kWedTwoPM, kMadrid), 0u);
    EXPECT_EQ(CalendarDayAgenda::focusIndex(list, other, kWedTwoPM, kMadrid), 0u);
    EXPECT_EQ(EventDayLabel::label(at(3), kWedTwoPM, kMadrid), std::nullopt);
    // From 23:50 to 00:30 is only forty minutes, but midnight lies between them, so the day word
    // appears.
    EXPECT_EQ(EventDayLabel::label(today.addingSeconds(24.5 * 3600), today.addingSeconds(23 * 3600 + 50 * 60), kMadrid),
              "Tomorrow");
    EXPECT_EQ(EventDayLabel::label(*days::adding(-1, kWedTwoPM, kMadrid), kWedTwoPM, kMadrid), "Yesterday");
    // Further days get a short weekday and no date. Seven days on reads "Wed", the same as the
    // weekday of now.
    EXPECT_EQ(EventDayLabel::label(*days::adding(3, kWedTwoPM, kMadrid), kWedTwoPM, kMadrid), "Sat");
    EXPECT_EQ(EventDayLabel::label(*days::adding(7, kWedTwoPM, kMadrid), kWedTwoPM, kMadrid), "Wed");
}

TEST_F(CalendarEventTest, StripDaysAndMonth) {
    const Date today = days::startOfDay(kWedTwoPM, kMadrid);
    auto list = CalendarRules::stripDays(today, kMadrid);
    // Seven days before today, today itself and 44 after it make 52. The assertion stops the test
    // here if the list is short, before index 7 is read.
    ASSERT_EQ(list.size(), 52u);
    EXPECT_EQ(list[7], today);
    EXPECT_EQ(list.front(), days::startOfDay(*days::adding(-7, today, kMadrid), kMadrid));
    // Across the change to summer time (29 March) every day still starts at midnight.
    for (const Date& day : list) EXPECT_EQ(days::startOfDay(day, kMadrid), day);
    // Without a chosen day the month is today's. Forty days on is 13 April, still 2026, so no year
    // is shown; 400 days on is 8 April 2027, and the year is added.
    EXPECT_EQ(CalendarRules::monthLabel(std::nullopt, today, kMadrid), "Mar");
    EXPECT_EQ(CalendarRules::monthLabel(*days::adding(40, today, kMadrid), today, kMadrid), "Apr");
    EXPECT_EQ(CalendarRules::monthLabel(*days::adding(400, today, kMadrid), today, kMadrid), "Apr 2027");
    EXPECT_EQ(CalendarRules::earlierText(1, false), "1 earlier");
    EXPECT_EQ(CalendarRules::earlierText(2, false), "2 earlier");
    // When the flag is true the count disappears from the text.
    EXPECT_EQ(CalendarRules::earlierText(2, true), "Hide earlier");
    EXPECT_EQ(CalendarRules::earlierAccessibility(1, false), "Show 1 earlier events");
}

}  // namespace

// Formatters are kept between calls: each call still formats in its own zone and locale, whatever
// came before it.
TEST(CalendarDays, EachCallFormatsInItsOwnZoneAndLocale) {
    // Tokyo differs from the file's Madrid calendar in zone alone and the Spanish one in locale
    // alone, so a formatter stored under only one of the two would give a wrong text.
    const DayCalendar tokyo{"Asia/Tokyo", "en_US"};
    const DayCalendar madridInSpanish{"Europe/Madrid", "es_ES"};
    struct Case {
        const char* what;
        std::function<std::string()> text;
        const char* expected;
    };
    // The rows switch zone and locale back and forth over the same patterns. One instant reads
    // 2:00 PM in Madrid and 10:00 PM in Tokyo, and ten hours later it is 08:00 on Thursday in
    // Tokyo.
    const std::vector<Case> cases{
        {"Madrid time", [] { return days::shortTime(kWedTwoPM, kMadrid); }, "2:00\u202fPM"},
        {"Tokyo time", [&] { return days::shortTime(kWedTwoPM, tokyo); }, "10:00\u202fPM"},
        {"Madrid time in Spanish", [&] { return days::shortTime(kWedTwoPM, madridInSpanish); }, "14:00"},
        {"Madrid weekday", [] { return days::formatted(kWedTwoPM, "EEEE", kMadrid); }, "Wednesday"},
        {"Tokyo weekday after midnight", [&] { return days::formatted(at(10), "EEEE", tokyo); }, "Thursday"},
        {"Spanish weekday", [&] { return days::formatted(kWedTwoPM, "EEEE", madridInSpanish); }, "miércoles"},
        {"Madrid date", [] { return days::completeDate(kWedTwoPM, kMadrid); }, "Wednesday, March 4, 2026"},
        {"Spanish date", [&] { return days::completeDate(kWedTwoPM, madridInSpanish); },
         "miércoles, 4 de marzo de 2026"},
    };
    // The second round runs with the formatters that the first left behind, and begins with
    // English right after Spanish.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) EXPECT_EQ(c.text(), c.expected) << c.what << ", round " << round;
}
