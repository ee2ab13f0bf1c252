#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Diagnostics/Posting/DiagnosticsPost.hpp"
#include "Diagnostics/OutageDrill.hpp"

namespace corvane {

// The outage drill the process was started with, read once from its arguments: the online
// services fail as asked, and the on-device model may look switched off.
struct PretendOutage {
    std::optional<OutageDrill::Failure> failure;
    bool hidesAppleIntelligence = false;

    static PretendOutage fromArguments(const std::vector<std::string>& arguments);
    bool isActive() const { return failure.has_value() || hidesAppleIntelligence; }

    // The network access of a covered online client: during an outage one that answers every
    // request itself, otherwise `plain` unchanged. Crash reports keep theirs.
    NetworkAccessFactory networkAccess(NetworkAccessFactory plain) const;

    // Says which drill is in force, in the log on "app" and through `meetingsLog`; nothing without
    // one. Once, right after the identity migration at launch.
    void announce(const std::function<void(const std::string&)>& meetingsLog) const;
};

}  // namespace corvane
