#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Foundation/Date.hpp"
#include "Usage/UsageConnection.hpp"

namespace corvane {

// Rules and texts of the usage line in the Agents tab: how fresh a snapshot is, its help texts and
// spoken form, and what is shown when another tool replaced the status-line bridge.
struct UsageReadout {
    UsageReadout() = delete;

    struct Freshness {
        struct Current {
            bool operator==(const Current&) const = default;
        };
        // Older than staleAfter: `phrase` tells its age ("2 h ago").
        struct Old {
            std::string phrase;
            bool operator==(const Old&) const = default;
        };
        // No snapshot, or one at least trustWindow old: show nothing.
        struct None {
            bool operator==(const None&) const = default;
        };
        std::variant<Current, Old, None> value;

        bool operator==(const Freshness&) const = default;
        static Freshness current() { return Freshness{Current{}}; }
        static Freshness old(std::string phrase) { return Freshness{Old{std::move(phrase)}}; }
        static Freshness none() { return Freshness{None{}}; }
    };

    static constexpr double staleAfter = 1800;    // 30 minutes
    static constexpr double trustWindow = 43200;  // 12 hours

    static Freshness freshness(std::optional<Date> capturedAt, Date now);

    static std::string currentHelp();
    static std::string oldHelp(const std::string& phrase);
    // "Claude usage: 5-hour limit 42% used, weekly limit 7% used, as of 2 h ago".
    static std::string spoken(std::optional<int64_t> fiveHour, std::optional<int64_t> weekly,
                              const std::optional<std::string>& age);
    static std::string stoppedSentence();
    static std::string restoreButton();

    // Usage is wanted and another tool replaced the bridge.
    static bool showsStopped(bool wanted, UsageConnection::State connection);
    static bool showsLine(bool wanted, bool somethingWaits);
};

}  // namespace corvane
