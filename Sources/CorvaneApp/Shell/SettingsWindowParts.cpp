#include "CorvaneApp/Shell/SettingsWindowParts.hpp"

#include <QPoint>
#include <QSize>

#include "CorvaneApp/Diagnostics/UsageCounts/UsageCounter.hpp"
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/MainWindow/CorvaneWindowController.hpp"
#include "CorvaneApp/Services/TaskbarPresence.hpp"
#include "CorvaneApp/Updates/UpdaterModel.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {

SettingsWindowParts::SettingsWindowParts(Hooks hooks) {
    settings_ = std::make_unique<SettingsModel>(std::move(hooks.projectRoots));
    updater_ = std::make_unique<UpdaterModel>();
    CorvaneWindowController::Models models;
    models.updater = updater_.get();
    models.usageAlerts = hooks.usageAlerts;
    taskbar_ = std::make_unique<TaskbarPresence>(std::shared_ptr<WindowSystem>(WindowSystem::makeDefault()));
    models.taskbar = taskbar_.get();
    IslandDisplayPolicy* policy = hooks.displayPolicy;
    models.firstPlacement = [policy](QSize size) -> std::optional<QPoint> {
        const std::vector<ScreenFacts> screens = ScreenFacts::current();
        const auto island = IslandScreenChoice::notched(screens, policy->settings(), ScreenFacts::mainIndex(screens));
        if (!island) return std::nullopt;
        const IslandPoint origin = centredOrigin(screens[*island].visibleFrame, size.width(), size.height());
        return QPoint(int(origin.x), int(origin.y));
    };
    // The settings: the island's display switches, the counted page changes, what the search can
    // find and the desktop's wish for less motion.
    settings_->attachDisplayPolicy(policy);
    UsageCounter* pages = hooks.usage;
    settings_->onPageCounted = [pages](std::string_view page) { pages->record(UsageEvent::settingsOpened(page)); };
    models.searchAvailability = std::move(hooks.searchAvailability);
    settings_->onAgentConnection = [pages](AgentKind kind, bool connected, bool inSetup) {
        pages->record(UsageEvent::agentConnection(kind, connected, inSetup));
    };
    if (hooks.hookStatusChanged) settings_->onHookStatusChange = std::move(hooks.hookStatusChanged);
    if (hooks.gateLog) settings_->setGateLog(std::move(*hooks.gateLog));
    models.reduceMotion = hooks.reduceMotion;
    models.pageViews = std::move(hooks.pageViews);
    window_ = std::make_unique<CorvaneWindowController>(*settings_, models, *hooks.defaults);
    // "Open past calls" on the Voice page: the Calls page with no call chosen, counted as opened.
    settings_->onOpenPastCalls = [this, pages] {
        if (pages) pages->record(UsageEvent::used(UsageEvent::Feature::callNotesOpened));
        if (window_) window_->openCalls();
    };
    settings_->restorePlace(*hooks.defaults);
}

// The members go in reverse: the window before the taskbar entry and the models it shows.
SettingsWindowParts::~SettingsWindowParts() = default;

void SettingsWindowParts::closeWindow() { window_.reset(); }

}  // namespace corvane
