#pragma once

#include <QObject>
#include <memory>
#include <optional>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/IslandRules/ExpandedRules.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Platform/PowerSources/PowerSources.hpp"

namespace corvane {

class DefaultsStore;

// The battery beside the notch: one reading of the first power source, taken whenever the power
// sources say they changed and at the latest every 300 seconds, and the widget's switch. The change
// notices are connections this model owns, so none can reach it once it is gone. Main thread.
class BatteryWidgetModel final : public QObject, public IslandBattery {
    Q_OBJECT
public:
    static constexpr double pollInterval = 300;

    BatteryWidgetModel(PowerSources& sources, DefaultsStore& defaults, IslandClock& clock, QObject* parent = nullptr);
    ~BatteryWidgetModel() override;

    // Follows the power sources' notices, reads once and starts the poll.
    void start();
    // Reads the power source now; nothing while the switch is off.
    void refresh();

    const std::optional<BatteryState>& state() const { return state_; }
    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled);

    // The state a power-source description gives.
    static BatteryState stateFrom(const PowerSources::Description& description);

    // IslandBattery
    std::optional<Reading> reading() const override;
    std::optional<BatteryState> gutter() const override { return isEnabled_ ? state_ : std::nullopt; }

signals:
    void changed();

private:
    void schedulePoll();
    void notify();

    PowerSources& sources_;
    DefaultsStore& defaults_;
    IslandClock& clock_;
    WidgetToggle toggle_{"widget.battery.enabled", true};
    bool isEnabled_;
    bool started_ = false;
    std::optional<BatteryState> state_;
    std::unique_ptr<IslandClock::Task> poll_;
};

}  // namespace corvane
