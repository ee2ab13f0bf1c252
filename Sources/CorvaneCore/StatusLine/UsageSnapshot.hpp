#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "Foundation/Date.hpp"
#include "Foundation/UsageSnapshotLocation.hpp"

namespace corvane {

// One of Claude's rate-limit windows as the agent reported it.
struct RateLimitWindow {
    // Share of the window already used, in percent, exactly as reported (not rounded, not clamped).
    double usedPercentage = 0;
    // When the window starts over; absent when the agent did not say.
    std::optional<Date> resetsAt;

    // True when the reset time is known and not later than `at`.
    bool hasRolled(Date at) const { return resetsAt && *resetsAt <= at; }

    bool operator==(const RateLimitWindow&) const = default;
};

// The agent's five-hour and weekly usage windows, as saved in usage.json.
struct UsageSnapshot {
    std::optional<RateLimitWindow> fiveHour;
    std::optional<RateLimitWindow> sevenDay;
    Date capturedAt;

    bool operator==(const UsageSnapshot&) const = default;

    // Reads the windows out of Claude Code's status-line JSON (`rate_limits.five_hour` and
    // `rate_limits.seven_day`, reset times in seconds since 1970). Nullopt when the input is not a
    // JSON object or holds neither window; `at` becomes capturedAt.
    static std::optional<UsageSnapshot> parse(std::string_view statusLineJSON, Date at);

    // Reads usage.json; nullopt when the file cannot be read or does not decode.
    static std::optional<UsageSnapshot> load(const std::filesystem::path& from);

    // The compact JSON of usage.json (times in milliseconds since 1970).
    std::string encoded() const;

    // Writes usage.json atomically, 0600, creating missing folders 0700. Throws FileError.
    void save(const std::filesystem::path& to) const;

    // usage.json in the state folder; reads the environment on every call.
    static std::filesystem::path defaultCacheURL() { return usageSnapshotDefaultCacheURL(); }
};

}  // namespace corvane
