#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// A point in time: seconds since 1970-01-01T00:00:00Z, kept at full double precision.
struct Date {
    double secondsSince1970 = 0;

    static Date now();
    static Date fromMilliseconds(double milliseconds) { return Date{milliseconds / 1000.0}; }
    double milliseconds() const { return secondsSince1970 * 1000.0; }

    // "2026-12-16T21:53:50Z"; with `fractionalSeconds`, "2026-12-16T21:53:50.123Z".
    std::string iso8601(bool fractionalSeconds = false) const;
    // Reads "YYYY-MM-DDTHH:MM:SS[.fff](Z|±HH:MM|±HHMM)"; anything else gives nullopt.
    static std::optional<Date> parseISO8601(std::string_view text);

    Date addingSeconds(double seconds) const { return Date{secondsSince1970 + seconds}; }
    double secondsSince(Date earlier) const { return secondsSince1970 - earlier.secondsSince1970; }

    auto operator<=>(const Date&) const = default;
    bool operator==(const Date&) const = default;
};

}  // namespace corvane
