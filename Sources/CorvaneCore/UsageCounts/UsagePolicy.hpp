#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"
#include "UsageCounts/UsageQueue.hpp"

namespace corvane {

// The parts of an absolute address the usage and crash-report rules look at. Parsing is plain:
// scheme ":" "//" [user "@"] host [":" port] path ["?" query] ["#" fragment].
struct WebAddress {
    std::string scheme;
    std::string user;
    std::string host;
    std::string port;
    std::string path;
    std::optional<std::string> query;

    static std::optional<WebAddress> parse(std::string_view text);
    std::string text() const;
};

// The rules of when usage counts are kept, asked for and sent, and what an answer does to a batch.
struct UsagePolicy {
    static constexpr double sendEvery = 600;
    static constexpr std::size_t sendAtCount = 50;

    enum class Outcome { sent, dropped, kept };

    // The collector's address: an https base with a host, with the path component "usage" added.
    static std::optional<std::string> endpoint(const std::optional<std::string>& apiBase);
    static bool keeps(const std::optional<std::string>& endpoint, bool isOn) { return endpoint && isOn; }
    static bool asks(bool available, bool isOn, bool alreadyAsked) { return available && !isOn && !alreadyAsked; }
    static bool isOn(std::optional<bool> stored) { return stored.value_or(false); }
    static bool sendIsDue(std::size_t waiting, std::optional<Date> lastTry, Date now);
    // Due when there was none yet, or when it was on another day as `dayOf` tells days apart.
    static bool dayActiveIsDue(std::optional<Date> lastSent, Date now, const std::function<std::string(Date)>& dayOf);
    // 2xx sent; no answer, 429 and 5xx kept; everything else dropped.
    static Outcome outcome(std::optional<int> status);
};

// The day of a moment in the local time zone, "YYYY-MM-DD".
std::string localDayText(Date moment);

// What travels with every batch; each field passes the word rule.
struct UsageContext {
    std::string app;
    std::string build;
    std::string os;
    std::string model;
    std::string language;

    UsageContext() = default;
    // Cleans every text; the language is reduced to its language code first ("en-GB", "zh_Hans_CN.UTF-8" → "en", "zh").
    UsageContext(std::string_view app, std::string_view build, std::string_view os, std::string_view model,
                 std::string_view language);

    bool operator==(const UsageContext&) const = default;
};

// The body posted to the collector: compact JSON with sorted keys, lower-case ids, whole-second
// "Z" dates, and "owner" only for a valid mark.
std::string usageBody(std::string_view install, const UsageContext& context, const std::vector<UsageRecord>& records,
                      const std::optional<std::string>& owner);

}  // namespace corvane
