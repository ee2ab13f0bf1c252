/*
 * Checks that Date converts between seconds since 1970, milliseconds and ISO 8601 text without
 * loss, and that malformed text gives no date.
 */
#include <gtest/gtest.h>

#include "Foundation/Date.hpp"

using corvane::Date;

TEST(Date, MillisecondsKeepFullPrecision) {
    auto date = Date::fromMilliseconds(1700000000123.5);
    EXPECT_DOUBLE_EQ(date.secondsSince1970, 1700000000.1235);
    EXPECT_DOUBLE_EQ(date.milliseconds(), 1700000000123.5);
}

TEST(Date, Iso8601RoundTrips) {
    Date date{1700000000};
    EXPECT_EQ(date.iso8601(), "2023-11-14T22:13:20Z");
    EXPECT_EQ(Date::parseISO8601("2023-11-14T22:13:20Z"), date);
    EXPECT_EQ(Date{1700000000.25}.iso8601(true), "2023-11-14T22:13:20.250Z");
    EXPECT_EQ(Date::parseISO8601("2023-11-14T22:13:20.250Z"), (Date{1700000000.25}));
}

TEST(Date, Iso8601Offsets) {
    // The offset is taken off to reach UTC: 23:13:20 at +01:00 and 21:13:20 at -0100 are both
    // 22:13:20Z.
    EXPECT_EQ(Date::parseISO8601("2023-11-14T23:13:20+01:00"), (Date{1700000000}));
    EXPECT_EQ(Date::parseISO8601("2023-11-14T21:13:20-0100"), (Date{1700000000}));
}

TEST(Date, Iso8601RejectsMalformed) {
    // Among the texts that must fail are one without a zone, month 13, a space for the "T" and a
    // point with no digits after it.
    for (const char* bad : {"", "2023-11-14", "2023-11-14T22:13:20", "2023-13-14T22:13:20Z", "2023-11-14T22:13:20Zx",
                            "2023-11-14 22:13:20Z", "2023-11-14T22:13:20.Z"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Date::parseISO8601(bad).has_value());
    }
}
