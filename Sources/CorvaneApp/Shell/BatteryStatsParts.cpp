/*
 * Makes the battery model, the low-battery warning and the system stats model with its widget, and
 * starts them in the constructor. The battery model and the warning both work from the one power
 * source in the hooks, which is dereferenced unchecked along with the defaults and the clock.
 */
#include "CorvaneApp/Shell/BatteryStatsParts.hpp"

#include "CorvaneApp/Widgets/Battery/BatteryWidgetModel.hpp"
#include "CorvaneApp/Widgets/Battery/LowBatteryWarning.hpp"
#include "CorvaneApp/Widgets/System/SystemStatsWidget.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Applications/ProcessApplication.hpp"
#include "Platform/PowerSources/PowerSources.hpp"

namespace corvane {

BatteryStatsParts::BatteryStatsParts(Hooks hooks) {
    battery_ = std::make_unique<BatteryWidgetModel>(*hooks.power, *hooks.defaults, *hooks.clock);
    battery_->start();
    lowBattery_ = std::make_unique<LowBatteryWarning>(*hooks.power, std::move(hooks.notify));
    lowBattery_->start();
    // Copied out of the hooks because the lambdas below live on after the constructor's argument
    // is gone.
    const InstalledApplications* installed = hooks.installed;
    systemStats_ = std::make_unique<SystemStatsWidgetModel>(*hooks.defaults, *hooks.clock, [installed] {
        SystemReader::Sources sources;
        sources.application = [installed](int32_t pid, const std::string&) -> std::optional<ProcessApp> {
            if (!installed) return std::nullopt;
            const auto app = applicationOfProcess(pid, *installed);
            // A process known just as a bare executable is reported as having no application.
            if (!app || app->kind == ProcessApplicationKind::executable) return std::nullopt;
            return ProcessApp{app->id, app->name(), app->installed ? app->installed->icon : std::string()};
        };
        return std::make_unique<SystemReader>(std::move(sources));
    });
    systemStats_->sample();
    systemStats_->reschedule();
    systemWidget_ = std::make_shared<SystemStatsWidget>(*systemStats_);
}

// Takes the parts down in the reverse of the order they were made, so the widget goes before the
// stats model it refers to.
BatteryStatsParts::~BatteryStatsParts() {
    systemWidget_.reset();
    systemStats_.reset();
    lowBattery_.reset();
    battery_.reset();
}

}  // namespace corvane
