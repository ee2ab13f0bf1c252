#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Foundation/Date.hpp"

namespace corvane {

// The battery cutoff and the hold while agents work. The cutoff is in percent (0 = none); the
// percentage is absent when unknown or when there is no battery.
namespace KeepAwakePolicy {

inline constexpr int64_t cutoffChoices[] = {0, 10, 20, 30, 50};
inline constexpr double agentLinger = 120;
inline constexpr double stoppedNoticeAfterSeen = 300;

bool shouldStop(int64_t cutoff, std::optional<int64_t> percentage, bool onBattery);
std::optional<std::string> refusal(int64_t cutoff, std::optional<int64_t> percentage, bool onBattery);
std::string stoppedMessage(int64_t cutoff);
bool keepsStoppedNotice(std::optional<Date> firstSeenAt, Date now);
bool agentsBusy(bool working, std::optional<Date> lastWorkedAt, Date now);
bool holdsForAgents(bool enabled, bool onBatteryToo, bool busy, int64_t cutoff, std::optional<int64_t> percentage,
                    bool onBattery);

}  // namespace KeepAwakePolicy
}  // namespace corvane
