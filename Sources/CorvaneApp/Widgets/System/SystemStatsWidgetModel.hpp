#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "SystemStats/CPUBreakdown.hpp"
#include "SystemStats/SystemReader.hpp"

namespace corvane {

class DefaultsStore;

// The figures the stats card draws.
struct SystemStats {
    double cpuPercent = 0;
    double memoryPercent = 0;
    double memoryUsedGB = 0;
    double memoryTotalGB = 0;
    std::optional<double> gpuPercent;
    bool operator==(const SystemStats&) const = default;
};

// What the busiest-apps list shows: the ranked groups, nothing, or that the first comparison of
// two sweeps is still to come.
struct CPUByApp {
    struct Hidden {
        bool operator==(const Hidden&) const = default;
    };
    struct Measuring {
        bool operator==(const Measuring&) const = default;
    };
    std::variant<Hidden, Measuring, CPUBreakdown> value = Hidden{};
    bool operator==(const CPUByApp&) const = default;
};

// Decides when to take readings of the machine's load and turns them into the card's figures: every
// 3 seconds while the island's panel is shown, with a sweep of the processes, every 6 seconds
// otherwise without one, and nothing while the widget is off (the default). Readings are taken on
// the reader's executor and applied here on the main thread; at most one is in flight.
class SystemStatsWidgetModel final : public QObject, public IslandSystemStats {
    Q_OBJECT
public:
    using ReaderFactory = std::function<std::unique_ptr<SystemReader>()>;

    SystemStatsWidgetModel(DefaultsStore& defaults, IslandClock& clock, ReaderFactory makeReader,
                           QObject* parent = nullptr);
    ~SystemStatsWidgetModel() override;

    void sample();
    void reschedule();
    void setPanelVisible(bool visible) override;

    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled);
    const std::optional<SystemStats>& stats() const { return stats_; }
    const CPUByApp& cpuByApp() const { return cpuByApp_; }
    bool panelVisible() const { return panelVisible_; }
    bool readingInFlight() const { return readingInFlight_; }
    int64_t generation() const { return generation_; }

signals:
    void changed();
    // A reading was applied (or dropped as stale); tests wait for it.
    void readingApplied();

private:
    void scheduleTick(double wait);
    void apply(const SystemReader::Reading& reading);
    void forgetSamples();
    void setCPUByApp(CPUByApp value);
    void notify();

    DefaultsStore& defaults_;
    IslandClock& clock_;
    ReaderFactory makeReader_;
    WidgetToggle toggle_{"widget.system.enabled", false};
    bool isEnabled_;
    std::optional<SystemStats> stats_;
    CPUByApp cpuByApp_;
    std::unique_ptr<IslandClock::Task> poll_;
    std::optional<Date> lastSampledAt_;
    CPUBreakdownRanker ranker_;
    bool panelVisible_ = false;
    std::unique_ptr<SystemReader> reader_;
    int64_t generation_ = 0;
    bool readingInFlight_ = false;
};

}  // namespace corvane
