/*
 * Decides when the battery ends a keep-awake hold and whether working agents justify one.
 * shouldStop() is the single battery test; refusal() and holdsForAgents() both go through it, so
 * that starting and holding follow the same cutoff.
 */
#include "KeepAwake/KeepAwakePolicy.hpp"

#include "Text/Localization.hpp"

namespace corvane::KeepAwakePolicy {

bool shouldStop(int64_t cutoff, std::optional<int64_t> percentage, bool onBattery) {
    // The comparison is strict: with a cutoff of 20, 20% goes on and 19% stops. An unknown
    // percentage never stops.
    return cutoff > 0 && onBattery && percentage && *percentage < cutoff;
}

std::optional<std::string> refusal(int64_t cutoff, std::optional<int64_t> percentage, bool onBattery) {
    if (!shouldStop(cutoff, percentage, onBattery)) return std::nullopt;
    return l10n::tr("The battery is below %lld%, where keep awake stops. Plug in, or lower the cutoff in Settings.",
                    {static_cast<long long>(cutoff)});
}

std::string stoppedMessage(int64_t cutoff) {
    return l10n::tr("Keep awake stopped: the battery went below %lld%.", {static_cast<long long>(cutoff)});
}

bool keepsStoppedNotice(std::optional<Date> firstSeenAt, Date now) {
    // A notice nobody has seen stays without limit; the 300 seconds run only from the first sight.
    return !firstSeenAt || now.secondsSince(*firstSeenAt) < stoppedNoticeAfterSeen;
}

bool agentsBusy(bool working, std::optional<Date> lastWorkedAt, Date now) {
    if (working) return true;
    if (!lastWorkedAt) return false;
    const double since = now.secondsSince(*lastWorkedAt);
    // The lower bound matters when the clock was set back: work dated in the future does not count
    // as recent.
    return since >= 0 && since < agentLinger;
}

bool holdsForAgents(bool enabled, bool onBatteryToo, bool busy, int64_t cutoff, std::optional<int64_t> percentage,
                    bool onBattery) {
    if (!enabled || !busy) return false;
    // On mains power neither the battery setting nor the cutoff has a say.
    if (!onBattery) return true;
    return onBatteryToo && !shouldStop(cutoff, percentage, onBattery);
}

}  // namespace corvane::KeepAwakePolicy
