#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Diagnostics/OutageDrill.hpp"

class QNetworkAccessManager;

namespace corvane {

// The outage drill the process was started with, read once from its arguments: the online
// services fail as asked, and the on-device model may look switched off.
struct PretendOutage {
    std::optional<OutageDrill::Failure> failure;
    bool hidesLocalModel = false;

    static PretendOutage fromArguments(const std::vector<std::string>& arguments);
    bool isActive() const { return failure.has_value() || hidesLocalModel; }

    // The network access the covered online clients share: during an outage one that answers
    // every request itself, otherwise none, and they use the program's plain one. Crash reports
    // always keep the plain one.
    std::unique_ptr<QNetworkAccessManager> makeNetworkAccess() const;

    // Says which drill is in force, in the log on "app" and through `meetingsLog`; nothing without
    // one. Once, right after the identity migration at launch.
    void announce(const std::function<void(const std::string&)>& meetingsLog) const;
};

}  // namespace corvane
