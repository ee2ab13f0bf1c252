/*
 * Checks the wording of a past time relative to a given now, from "just now" up to whole days,
 * including times that aren't finite.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Phrases/AgoPhrase.hpp"

using namespace corvane;

TEST(AgoPhrase, WordsTheAge) {
    const Date now{1'700'000'000};
    struct Case {
        double secondsAgo;
        const char* expected;
    } cases[] = {
        {0, "just now"},           {59.9, "just now"},
        {60, "1 min ago"},         {59 * 60 + 59, "59 min ago"},
        {60 * 60, "1 h ago"},      {23 * 3600 + 59 * 60, "23 h ago"},
        {24 * 3600, "1 day ago"},  {47 * 3600 + 59 * 60, "1 day ago"},
        {48 * 3600, "2 days ago"}, {400 * 86400, "400 days ago"},
        {-3600, "just now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        // Units round down, so 47 h 59 min is still "1 day ago". A negative age puts the time in
        // the future.
        EXPECT_EQ(AgoPhrase::since(now.addingSeconds(-c.secondsAgo), now), c.expected);
    }
}

TEST(AgoPhrase, BrokenTimesStayReadable) {
    const Date now{1'700'000'000};
    EXPECT_EQ(AgoPhrase::since(Date{std::numeric_limits<double>::quiet_NaN()}, now), "just now");
    // Infinity is capped: 6250000000000 days is 5.4e17 seconds.
    EXPECT_EQ(AgoPhrase::since(Date{-std::numeric_limits<double>::infinity()}, now), "6250000000000 days ago");
}
