/*
 * Checks the time arithmetic and wording of a keep-awake timer: turning a choice into a deadline,
 * extending it, detecting its end and describing the time left. Calendar questions go through a
 * DayCalendar with a named zone and locale, so the results do not depend on the machine. The
 * present is passed in as a Date, which lets the cases sit right on each boundary.
 */
#include <gtest/gtest.h>

#include "KeepAwake/KeepAwakeTimer.hpp"

namespace corvane {
namespace {

using namespace KeepAwakeTimer;

const DayCalendar newYork{"America/New_York", "en_US"};
const DayCalendar berlin{"Europe/Berlin", "de_DE"};

// Throws on text that does not parse, so a mistyped literal fails its test instead of being
// compared as some other instant.
Date at(const char* iso) {
    auto date = Date::parseISO8601(iso);
    if (!date) throw std::invalid_argument(iso);
    return *date;
}

TEST(KeepAwakeTimer, TimeOfDayWrapsIntoTheDay) {
    // Surplus minutes carry into the hour before the hour wraps: 13:125 becomes 15:05. Negative
    // values need a floored remainder, since % in C++ would keep the sign: 0:−15 becomes 23:45.
    struct Case {
        int64_t hour, minute, wantHour, wantMinute;
    } cases[] = {{24, 0, 0, 0}, {25, 30, 1, 30}, {0, -15, 23, 45}, {-1, 0, 23, 0}, {13, 125, 15, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        const TimeOfDay time(c.hour, c.minute);
        EXPECT_EQ(time.hour, c.wantHour);
        EXPECT_EQ(time.minute, c.wantMinute);
    }
}

TEST(KeepAwakeTimer, DeadlinesOfTheChoices) {
    const Date now = at("2026-06-10T10:00:00-04:00");
    EXPECT_EQ(deadline(Choice::lasting(30), now, newYork), now.addingSeconds(1800));
    EXPECT_EQ(deadline(Choice::untilTurnedOff(), now, newYork), std::nullopt);
    EXPECT_EQ(deadline(Choice::until(TimeOfDay(14, 0)), now, newYork), at("2026-06-10T14:00:00-04:00"));
}

TEST(KeepAwakeTimer, NextOccurrenceIsStrictlyAfterThePresent) {
    const TimeOfDay two(14, 0);
    // A time equal to the present counts as passed, so the deadline is a day away and not zero
    // seconds.
    EXPECT_EQ(nextOccurrence(two, at("2026-06-10T14:00:00-04:00"), newYork), at("2026-06-11T14:00:00-04:00"));
    EXPECT_EQ(nextOccurrence(two, at("2026-06-10T13:59:59-04:00"), newYork), at("2026-06-10T14:00:00-04:00"));
    // Another zone: the same instant is a different clock time.
    EXPECT_EQ(nextOccurrence(TimeOfDay(8, 0), at("2026-06-10T23:00:00+02:00"), berlin),
              at("2026-06-11T08:00:00+02:00"));
}

TEST(KeepAwakeTimer, NextOccurrenceAcrossClockChanges) {
    // 8 March 2026: New York's clocks jump from 02:00 to 03:00; 02:30 does not exist.
    EXPECT_EQ(nextOccurrence(TimeOfDay(2, 30), at("2026-03-08T00:00:00-05:00"), newYork),
              at("2026-03-08T03:00:00-04:00"));
    // 1 November 2026: 01:30 happens twice; the first one counts, and the second while it is ahead.
    EXPECT_EQ(nextOccurrence(TimeOfDay(1, 30), at("2026-11-01T00:00:00-04:00"), newYork),
              at("2026-11-01T01:30:00-04:00"));
    // At 01:45 the first 01:30 is over, but the repeated one under −05:00 is still 45 minutes
    // ahead.
    EXPECT_EQ(nextOccurrence(TimeOfDay(1, 30), at("2026-11-01T01:45:00-04:00"), newYork),
              at("2026-11-01T01:30:00-05:00"));
}

TEST(KeepAwakeTimer, SuggestedUntilIsOnTheHourOneToTwoHoursAhead) {
    // One hour is added and the result rounded up to a full hour. 14:00:00 gives 15:00 exactly,
    // one second later gives 16:00, and 23:30 passes midnight to 01:00.
    struct Case {
        const char* now;
        TimeOfDay want;
    } cases[] = {{"2026-06-10T14:00:00-04:00", {15, 0}},
                 {"2026-06-10T14:00:01-04:00", {16, 0}},
                 {"2026-06-10T14:59:00-04:00", {16, 0}},
                 {"2026-06-10T23:00:00-04:00", {0, 0}},
                 {"2026-06-10T23:30:00-04:00", {1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(suggestedUntil(at(c.now), newYork), c.want);
    }
}

TEST(KeepAwakeTimer, SteppingSnapsToTheQuarterHourInTheStepsDirection) {
    // The snap uses up the first step: four steps from 10:07 run 10:15, 10:30, 10:45, 11:00. A
    // time already on a quarter moves a whole quarter, and zero steps leave 10:07 as it is.
    struct Case {
        TimeOfDay from;
        int64_t steps;
        TimeOfDay want;
    } cases[] = {{{10, 7}, 1, {10, 15}}, {{10, 7}, -1, {10, 0}}, {{10, 15}, 1, {10, 30}}, {{23, 45}, 1, {0, 0}},
                 {{0, 0}, -1, {23, 45}}, {{10, 7}, 0, {10, 7}},  {{10, 15}, -1, {10, 0}}, {{10, 7}, 4, {11, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.hour) + ":" + std::to_string(c.from.minute) + " by " +
                     std::to_string(c.steps));
        EXPECT_EQ(c.from.stepped(c.steps), c.want);
    }
}

TEST(KeepAwakeTimer, ExtendedAndEnded) {
    const Date now = at("2026-06-10T10:00:00Z");
    // The half hour is added to the later of the old end and the present. A timer that ended 300 s
    // ago therefore gets the full 1800 s, while one with 600 s left gets 2400.
    EXPECT_EQ(extended(now.addingSeconds(-300), now), now.addingSeconds(1800));
    EXPECT_EQ(extended(now.addingSeconds(600), now), now.addingSeconds(2400));
    const Date start = now.addingSeconds(-60), end = now.addingSeconds(3600);
    EXPECT_FALSE(hasEnded(end, start, now));
    EXPECT_TRUE(hasEnded(end, start, end));
    // A present before the start means the clock was set back; the timer counts as ended rather
    // than running longer than asked.
    EXPECT_TRUE(hasEnded(end, start, start.addingSeconds(-1)));
}

TEST(KeepAwakeTimer, TimeLeftShownAndSpoken) {
    const Date end = at("2026-06-10T12:00:00Z");
    // Minutes are rounded to the nearest, with an exact half going down: 90 s reads 1 min and 91 s
    // reads 2. The hour appears after rounding, so 3571 s already reads 1 h. Up to and including
    // 60 s the text says less than a minute.
    struct Case {
        double left;
        const char* shown;
        const char* spoken;
    } cases[] = {
        {60, "less than a minute left", "less than a minute left"},
        {61, "1 min left", "1 minute left"},
        {90, "1 min left", "1 minute left"},
        {91, "2 min left", "2 minutes left"},
        {3570, "59 min left", "59 minutes left"},
        {3571, "1 h left", "1 hour left"},
        {3600, "1 h left", "1 hour left"},
        {3660, "1 h 1 min left", "1 hour 1 minute left"},
        {5400, "1 h 30 min left", "1 hour 30 minutes left"},
        {7200, "2 h left", "2 hours left"},
        {7260, "2 h 1 min left", "2 hours 1 minute left"},
        {8100, "2 h 15 min left", "2 hours 15 minutes left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        const Date now = end.addingSeconds(-c.left);
        EXPECT_EQ(timeLeft(end, now), c.shown);
        EXPECT_EQ(spokenTimeLeft(end, now), c.spoken);
    }
    EXPECT_EQ(countdownLine(end, end.addingSeconds(-5120)), "Awake · 1 h 25 min left");
    EXPECT_EQ(spokenCountdown(end, end.addingSeconds(-1500)), "Keeping this computer awake, 25 minutes left");
}

TEST(KeepAwakeTimer, NextWordingChangeIsWhereTheMinuteCountDrops) {
    const Date end = at("2026-06-10T12:00:00Z");
    // The changes sit at half minutes because of the rounding, here at 90 s left. The last two are
    // at 60 s, where the text becomes less than a minute, and at the end itself.
    EXPECT_EQ(nextWordingChange(end, end.addingSeconds(-91)), end.addingSeconds(-90));
    EXPECT_EQ(nextWordingChange(end, end.addingSeconds(-75)), end.addingSeconds(-60));
    EXPECT_EQ(nextWordingChange(end, end.addingSeconds(-45)), end);
    EXPECT_EQ(nextWordingChange(end, end), std::nullopt);
    EXPECT_EQ(nextWordingChange(end, end.addingSeconds(5)), std::nullopt);
    // 1 h 25 min 20 s left: next redrawn at 1 h 24 min 30 s left.
    EXPECT_EQ(nextWordingChange(end, end.addingSeconds(-5120)), end.addingSeconds(-5070));
    // Every change point reads differently from just before it, and nothing changes in between.
    Date step = end.addingSeconds(-7300);
    // Walks through the changes from 7300 s left, the first at 7290 s. The assertion that time
    // moves forward also keeps the loop from running endlessly. One millisecond before each change
    // the old text must still stand; the wording at the end itself is not compared.
    while (auto next = nextWordingChange(end, step)) {
        ASSERT_GT(*next, step);
        EXPECT_EQ(timeLeft(end, step), timeLeft(end, next->addingSeconds(-0.001)));
        if (*next < end) {
            EXPECT_NE(timeLeft(end, step), timeLeft(end, *next));
        }
        step = *next;
    }
    EXPECT_EQ(step, end);
}

TEST(KeepAwakeTimer, TitlesOfLengths) {
    std::vector<std::string> titles;
    for (int64_t minutes : lengths) titles.push_back(title(minutes));
    EXPECT_EQ(titles, (std::vector<std::string>{"30 minutes", "1 hour", "2 hours", "4 hours"}));
    EXPECT_EQ(title(90), "1 hour 30 minutes");
    EXPECT_EQ(title(135), "2 hours 15 minutes");
    EXPECT_EQ(spokenTitle(120), "Keep awake for 2 hours");
    EXPECT_EQ(untilTitle(), "Until…");
}

TEST(KeepAwakeTimer, UntilLineSaysTomorrowForATimeAlreadyPassed) {
    const Date now = at("2026-06-10T14:00:00-04:00");
    // The locale's time format puts U+202F, a narrow no-break space, before AM and PM; an ordinary
    // space would not compare equal.
    EXPECT_EQ(untilLine(TimeOfDay(18, 0), now, newYork), "Until 6:00\u202fPM");
    EXPECT_EQ(untilLine(TimeOfDay(1, 0), now, newYork), "Until 1:00\u202fAM tomorrow");
    EXPECT_EQ(untilLine(TimeOfDay(14, 0), now, newYork), "Until 2:00\u202fPM tomorrow");
    // 14:00 in New York is 20:00 in Berlin.
    EXPECT_EQ(untilLine(TimeOfDay(18, 0), now, berlin), "Until 18:00 tomorrow");
    // 21:00 is still ahead of the 20:00 in Berlin, so the day is not named.
    EXPECT_EQ(untilLine(TimeOfDay(21, 0), now, berlin), "Until 21:00");
}

}  // namespace
}  // namespace corvane
