/*
 * Decides when to say that a usage window is nearly used up or has reset, and words that notice.
 * The evaluate function takes a snapshot and the memory of earlier warnings, and returns at most
 * one notice with an updated memory. It leaves its arguments unchanged, so the caller has to keep
 * the returned memory and pass it in next time, or the same warning comes again. The memory holds
 * one date per warned window, and its JSON form carries those dates through storage.
 */
#include "Usage/UsageAlert.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "Foundation/EnumNames.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// These names are also the keys of the memory's entries and so part of its JSON: with a changed
// spelling, stored entries would no longer be found.
constexpr EnumNames<UsageAlert::Window, 2> kWindowNames{{
    {UsageAlert::Window::fiveHour, "fiveHour"},
    {UsageAlert::Window::sevenDay, "sevenDay"},
}};

// Seconds between 1970-01-01 and 2001-01-01, the reference date of the stored memory.
constexpr double kReferenceDateOffset = 978307200.0;

const std::optional<RateLimitWindow>& windowOf(const UsageSnapshot& snapshot, UsageAlert::Window window) {
    return window == UsageAlert::Window::fiveHour ? snapshot.fiveHour : snapshot.sevenDay;
}

// Rounded down to a whole number; a figure beyond the 64-bit range (only a damaged file holds one)
// is capped rather than overflowing.
int64_t wholePercent(double used) {
    double down = std::floor(used);
    // The literal rounds up to 2^63 as a double, the first value that no longer fits, so >=
    // catches it before the cast.
    if (down >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (down <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(down);
}

}  // namespace

std::string_view toString(UsageAlert::Window window) { return enumName(kWindowNames, window).value_or("sevenDay"); }

std::optional<UsageAlert::Window> parseUsageAlertWindow(std::string_view text) { return enumValue(kWindowNames, text); }

std::string name(UsageAlert::Window window) {
    return window == UsageAlert::Window::fiveHour ? l10n::tr("5-hour") : l10n::tr("weekly");
}

double nominalLength(UsageAlert::Window window) { return window == UsageAlert::Window::fiveHour ? 18000.0 : 604800.0; }

UsageAlert::Window UsageAlert::Notice::window() const {
    return std::visit([](const auto& notice) { return notice.window; }, value);
}

std::string UsageAlert::Notice::sentence() const {
    if (const auto* near = std::get_if<NearLimit>(&value)) {
        if (near->window == Window::fiveHour)
            return l10n::tr("Claude's 5-hour limit is %lld%% used", {static_cast<long long>(near->percent)});
        return l10n::tr("Claude's weekly limit is %lld%% used", {static_cast<long long>(near->percent)});
    }
    return window() == Window::fiveHour ? l10n::tr("Claude's 5-hour limit has reset")
                                        : l10n::tr("Claude's weekly limit has reset");
}

std::optional<std::string> UsageAlert::Notice::compactLabel() const {
    if (const auto* near = std::get_if<NearLimit>(&value)) return std::to_string(near->percent) + "%";
    return std::nullopt;
}

std::optional<Date> UsageAlert::Memory::operator[](Window window) const {
    auto it = warnedUntil.find(std::string(toString(window)));
    if (it == warnedUntil.end()) return std::nullopt;
    return it->second;
}

void UsageAlert::Memory::set(Window window, std::optional<Date> until) {
    std::string key(toString(window));
    if (until)
        warnedUntil[key] = *until;
    else
        warnedUntil.erase(key);
}

nlohmann::json UsageAlert::Memory::toJSON() const {
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [key, until] : warnedUntil) entries[key] = until.secondsSince1970 - kReferenceDateOffset;
    return nlohmann::json{{"warnedUntil", entries}};
}

std::optional<UsageAlert::Memory> UsageAlert::Memory::fromJSON(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto entries = value.find("warnedUntil");
    if (entries == value.end() || !entries->is_object()) return std::nullopt;
    Memory memory;
    for (const auto& [key, until] : entries->items()) {
        // One entry that is not a number rejects the whole memory, while an unknown key is kept
        // and written out again by toJSON.
        if (!until.is_number()) return std::nullopt;
        memory.warnedUntil[key] = Date{until.get<double>() + kReferenceDateOffset};
    }
    return memory;
}

std::pair<std::optional<UsageAlert::Notice>, UsageAlert::Memory> UsageAlert::evaluate(
    const std::optional<UsageSnapshot>& snapshot, const Memory& memory, int64_t level, bool announcesReset, Date now) {
    Memory updated = memory;
    std::vector<Window> dueResets;

    // A due reset that is to be announced keeps its entry for now: this holds back a new warning
    // for its window below, and if the other window's warning goes out first, the reset is still
    // due on the next call.
    for (Window window : kAllWindows) {
        auto until = updated[window];
        if (!until || *until > now) continue;
        if (announcesReset)
            dueResets.push_back(window);
        else
            updated.set(window, std::nullopt);
    }

    if (level > 0 && snapshot) {
        // The weekly window goes first; when both newly reach the level, the 5-hour warning is
        // left for a later call.
        for (Window window : {Window::sevenDay, Window::fiveHour}) {
            if (updated[window]) continue;
            const auto& figures = windowOf(*snapshot, window);
            if (!figures) continue;
            if (figures->resetsAt && *figures->resetsAt <= now) continue;
            // Negated so that a NaN figure is skipped too and never reaches the cast in
            // wholePercent.
            if (!(figures->usedPercentage >= static_cast<double>(level))) continue;
            // Without a reset time the window stays quiet for its nominal length, 18000 seconds
            // for the 5-hour one.
            updated.set(window, figures->resetsAt.value_or(now.addingSeconds(nominalLength(window))));
            return {Notice::nearLimit(window, wholePercent(figures->usedPercentage)), updated};
        }
    }

    if (!dueResets.empty()) {
        Window window = dueResets.front();
        // Only the announced entry goes; a second due reset keeps its own and can follow on a
        // later call.
        updated.set(window, std::nullopt);
        return {Notice::reset(window), updated};
    }
    return {std::nullopt, updated};
}

}  // namespace corvane
