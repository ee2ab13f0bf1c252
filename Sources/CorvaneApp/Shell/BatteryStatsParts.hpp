#pragma once

#include <functional>
#include <memory>

#include "Platform/Notifications/NotificationCenter.hpp"

namespace corvane {

class BatteryWidgetModel;
class DefaultsStore;
class InstalledApplications;
class IslandClock;
class IslandWidget;
class LowBatteryWarning;
class PowerSources;
class SystemStatsWidgetModel;

// The battery beside the island and the system stats card, from launch on: the battery reads the
// power sources at once; the stats card samples now and then while it is on, naming the busiest
// processes by their applications.
class BatteryStatsParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        IslandClock* clock = nullptr;
        // Shared with the rail's keep awake; outlives this object.
        PowerSources* power = nullptr;
        const InstalledApplications* installed = nullptr;
        // Posts the low-battery notification; none sends nothing.
        std::function<void(const NotificationCenter::Request&)> notify;
    };

    explicit BatteryStatsParts(Hooks hooks);
    ~BatteryStatsParts();

    BatteryWidgetModel& battery() { return *battery_; }
    SystemStatsWidgetModel& systemStats() { return *systemStats_; }
    std::shared_ptr<const IslandWidget> systemWidget() const { return systemWidget_; }

private:
    std::unique_ptr<BatteryWidgetModel> battery_;
    std::unique_ptr<LowBatteryWarning> lowBattery_;
    std::unique_ptr<SystemStatsWidgetModel> systemStats_;
    std::shared_ptr<const IslandWidget> systemWidget_;
};

}  // namespace corvane
