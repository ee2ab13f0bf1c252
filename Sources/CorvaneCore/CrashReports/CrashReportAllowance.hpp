#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Date.hpp"

namespace corvane {

// Where the allowance keeps its two values; the application backs it with its settings store.
// Called only under the allowance's lock.
class AllowanceStore {
public:
    virtual ~AllowanceStore() = default;
    virtual std::optional<std::string> text(std::string_view key) const = 0;
    virtual std::optional<std::int64_t> integer(std::string_view key) const = 0;
    virtual void setText(std::string_view key, const std::string& value) = 0;
    virtual void setInteger(std::string_view key, std::int64_t value) = 0;
};

// At most `limit` crash reports leave the machine per local calendar day, counted across runs.
// take() may be called from any thread.
class CrashReportAllowance {
public:
    static constexpr std::int64_t perDay = 5;
    static constexpr std::string_view dayKey = "crashReports.sentDay";
    static constexpr std::string_view countKey = "crashReports.sentCount";

    // `dayOf` gives the day text of a moment ("YYYY-MM-DD" in the local time zone by default).
    CrashReportAllowance(AllowanceStore& store, std::int64_t limit = perDay,
                         std::function<std::string(Date)> dayOf = {});

    // True when a report may go at that moment, which then counts against its day.
    bool take(Date moment);

private:
    AllowanceStore& store_;
    std::int64_t limit_;
    std::function<std::string(Date)> dayOf_;
    std::mutex lock_;
};

// The day text of a moment in the local time zone: "%04d-%02d-%02d".
std::string crashReportDay(Date moment);

}  // namespace corvane
