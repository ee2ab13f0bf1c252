#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Diagnostics/OutageDrill.hpp"

namespace corvane {

// The outage drill the process was started with, read once from its arguments: the online
// services fail as asked, and the on-device model may look switched off.
struct PretendOutage {
    std::optional<OutageDrill::Failure> failure;
    bool hidesAppleIntelligence = false;

    static PretendOutage fromArguments(const std::vector<std::string>& arguments);
    bool isActive() const { return failure.has_value() || hidesAppleIntelligence; }

    // Says which drill is in force, in the log on "app" and through `meetingsLog`; nothing without
    // one. Once, right after the identity migration at launch.
    void announce(const std::function<void(const std::string&)>& meetingsLog) const;
};

}  // namespace corvane
