/*
 * Limits reports per day with a day text and a count kept in the store, which take() reads and
 * updates under one lock so that two threads cannot claim the same place.
 */
#include "CrashReports/CrashReportAllowance.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace corvane {

std::string crashReportDay(Date moment) {
    const auto seconds = static_cast<std::time_t>(std::floor(moment.secondsSince1970));
    std::tm parts{};
    // On failure the zeroed parts print as "1900-01-00".
    if (!localtime_r(&seconds, &parts)) parts = std::tm{};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

CrashReportAllowance::CrashReportAllowance(AllowanceStore& store, std::int64_t limit,
                                           std::function<std::string(Date)> dayOf)
    : store_(store), limit_(limit), dayOf_(dayOf ? std::move(dayOf) : crashReportDay) {}

bool CrashReportAllowance::take(Date moment) {
    const auto today = dayOf_(moment);
    std::lock_guard guard(lock_);
    const auto storedDay = store_.text(dayKey);
    // A stored day other than today counts as zero, so no reset at midnight is needed. With a
    // limit of 5, the fifth call stores 5 and the sixth is refused.
    const std::int64_t count = storedDay == today ? store_.integer(countKey).value_or(0) : 0;
    if (count >= limit_) return false;
    store_.setText(dayKey, today);
    store_.setInteger(countKey, count + 1);
    return true;
}

}  // namespace corvane
