/*
 * Checks what the usage readout says and when it appears: how old a figure may be, the spoken
 * summary, the fixed English sentences, and the conditions for the line and the stopped notice.
 * The functions take everything as arguments, including the current time, so each test is a plain
 * comparison with no setup.
 */
#include <gtest/gtest.h>

#include "Usage/UsageReadout.hpp"

namespace corvane {
namespace {

using Freshness = UsageReadout::Freshness;
using State = UsageConnection::State;

constexpr Date kNow{1767225600};

// Up to and including 1800 s a figure is current, after that it is old, and from 43200 s on it is
// not shown as either. Ages are cut to whole units: 1801 s reads as 30 min, and 43199 s, one
// second short of 12 hours, as 11 h. A capture time slightly ahead of the clock counts as current.
TEST(UsageReadout, FreshnessLimits) {
    struct Case {
        const char* name;
        std::optional<Date> capturedAt;
        Freshness expected;
    };
    const Case cases[] = {
        {"just captured", kNow, Freshness::current()},
        {"1800 s old", kNow.addingSeconds(-1800), Freshness::current()},
        {"1801 s old", kNow.addingSeconds(-1801), Freshness::old("30 min ago")},
        {"two hours old", kNow.addingSeconds(-7200), Freshness::old("2 h ago")},
        {"43199 s old", kNow.addingSeconds(-43199), Freshness::old("11 h ago")},
        {"43200 s old", kNow.addingSeconds(-43200), Freshness::none()},
        {"a week old", kNow.addingSeconds(-604800), Freshness::none()},
        {"no capture time", std::nullopt, Freshness::none()},
        {"ten seconds in the future", kNow.addingSeconds(10), Freshness::current()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UsageReadout::freshness(c.capturedAt, kNow), c.expected);
    }
}

// Each missing value takes its words and its comma with it, so a lone weekly figure follows the
// colon directly. With nothing to report, the opening remains, including its trailing space.
TEST(UsageReadout, Spoken) {
    struct Case {
        std::optional<int64_t> fiveHour;
        std::optional<int64_t> weekly;
        std::optional<std::string> age;
        const char* expected;
    };
    const Case cases[] = {
        {42, 7, "2 h ago", "Claude usage: 5-hour limit 42% used, weekly limit 7% used, as of 2 h ago"},
        {42, 7, std::nullopt, "Claude usage: 5-hour limit 42% used, weekly limit 7% used"},
        {std::nullopt, 7, std::nullopt, "Claude usage: weekly limit 7% used"},
        {100, std::nullopt, "45 min ago", "Claude usage: 5-hour limit 100% used, as of 45 min ago"},
        {std::nullopt, std::nullopt, std::nullopt, "Claude usage: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(UsageReadout::spoken(c.fiveHour, c.weekly, c.age), c.expected);
    }
}

TEST(UsageReadout, Texts) {
    EXPECT_EQ(UsageReadout::currentHelp(),
              "Claude usage: how much of your 5-hour and weekly limits you've used. It updates each time Claude Code "
              "answers in a terminal.");
    EXPECT_EQ(UsageReadout::oldHelp("2 h ago"),
              "Claude usage from 2 h ago. It only updates while Claude Code runs in a terminal; the Claude app "
              "doesn't send it. Click to open a terminal with Claude Code.");
    EXPECT_EQ(UsageReadout::stoppedSentence(),
              "Claude usage stopped updating: another tool replaced Corvane's link to it.");
    EXPECT_EQ(UsageReadout::restoreButton(), "Restore");
}

// All six pairs of wanted and state are listed. The stopped notice needs both a wanted connection
// and a replaced bridge; missing hooks do not trigger it.
TEST(UsageReadout, ShowsStoppedAndLine) {
    struct Case {
        bool wanted;
        State state;
        bool stopped;
    };
    const Case cases[] = {
        {true, State::replaced, true},    {false, State::replaced, false},    {true, State::connected, false},
        {false, State::connected, false}, {true, State::hooksMissing, false}, {false, State::hooksMissing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wanted) + " " + std::to_string(static_cast<int>(c.state)));
        EXPECT_EQ(UsageReadout::showsStopped(c.wanted, c.state), c.stopped);
    }
    // The line shows for just one of the four combinations: first argument true, second false.
    EXPECT_TRUE(UsageReadout::showsLine(true, false));
    EXPECT_FALSE(UsageReadout::showsLine(true, true));
    EXPECT_FALSE(UsageReadout::showsLine(false, false));
    EXPECT_FALSE(UsageReadout::showsLine(false, true));
}

}  // namespace
}  // namespace corvane
