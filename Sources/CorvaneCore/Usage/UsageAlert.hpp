#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "Foundation/Date.hpp"
#include "StatusLine/UsageSnapshot.hpp"

namespace corvane {

// Decides from the latest usage snapshot whether the island tells the person that one of Claude's
// usage windows is nearly used up, or that a window they were warned about has started over. A pure
// rule: the caller keeps the memory between calls.
struct UsageAlert {
    UsageAlert() = delete;

    enum class Window { fiveHour, sevenDay };
    static constexpr std::array<Window, 2> kAllWindows{Window::fiveHour, Window::sevenDay};

    struct Notice {
        struct NearLimit {
            Window window;
            int64_t percent;
            bool operator==(const NearLimit&) const = default;
        };
        struct Reset {
            Window window;
            bool operator==(const Reset&) const = default;
        };
        std::variant<NearLimit, Reset> value;

        bool operator==(const Notice&) const = default;

        static Notice nearLimit(Window window, int64_t percent) { return Notice{NearLimit{window, percent}}; }
        static Notice reset(Window window) { return Notice{Reset{window}}; }

        Window window() const;
        // The full, localized sentence ("Claude's 5-hour limit is 92% used").
        std::string sentence() const;
        // The short label beside the camera housing ("92%"); none for a reset. Not localized.
        std::optional<std::string> compactLabel() const;
    };

    struct Memory {
        // For each window warned about (by its raw value), the time until which the warning stands.
        // Other keys may come from a stored memory; the rules ignore them.
        std::map<std::string, Date> warnedUntil;

        bool operator==(const Memory&) const = default;

        std::optional<Date> operator[](Window window) const;
        // Writes the window's entry; nullopt removes it.
        void set(Window window, std::optional<Date> until);

        // The stored form kept in the settings: {"warnedUntil":{"fiveHour":<date>,…}} with dates as
        // seconds since 2001-01-01T00:00:00Z. Decoding requires `warnedUntil`; nullopt otherwise.
        nlohmann::json toJSON() const;
        static std::optional<Memory> fromJSON(const nlohmann::json& value);
    };

    static constexpr std::array<int64_t, 5> levelChoices{0, 75, 80, 90, 95};
    static constexpr int64_t defaultLevel = 90;

    // At most one notice (a near-limit notice before a reset, the weekly window before the
    // five-hour one) and the memory that must replace the caller's, also when no notice comes.
    static std::pair<std::optional<Notice>, Memory> evaluate(const std::optional<UsageSnapshot>& snapshot,
                                                             const Memory& memory, int64_t level, bool announcesReset,
                                                             Date now);
};

// "fiveHour" / "sevenDay".
std::string_view toString(UsageAlert::Window window);
std::optional<UsageAlert::Window> parseUsageAlertWindow(std::string_view text);
// Localized single words: "5-hour", "weekly".
std::string name(UsageAlert::Window window);
// 18000 s and 604800 s.
double nominalLength(UsageAlert::Window window);

}  // namespace corvane
