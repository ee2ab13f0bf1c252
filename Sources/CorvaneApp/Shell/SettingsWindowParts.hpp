#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Settings/SettingsModel.hpp"

namespace corvane {

class CorvaneWindowController;
class DefaultsStore;
class IslandDisplayPolicy;
class ReduceMotion;
class SettingsPageViews;
class TaskbarPresence;
class UpdaterModel;
class UsageAlertModel;
class UsageCounter;

// The settings window as the application runs it: the update checks, the one settings model with
// its place, the taskbar entry and the main window's controller over them.
class SettingsWindowParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        // The working folders of the sessions, in the order the sessions are shown.
        std::function<std::vector<std::string>()> projectRoots;
        UsageAlertModel* usageAlerts = nullptr;
        // Where a new window first goes, and the island's display switches the settings show.
        IslandDisplayPolicy* displayPolicy = nullptr;
        // Where the page changes and the agents' connections are counted.
        UsageCounter* usage = nullptr;
        std::function<SettingsAvailability()> searchAvailability;
        // The agents widget hears a change of the hooks; empty without it.
        std::function<void()> hookStatusChanged;
        // The running gate log the rules read and edit; none without the agent model.
        std::optional<SettingsModel::GateLogAccess> gateLog;
        ReduceMotion* reduceMotion = nullptr;
        std::vector<std::function<void(SettingsPageViews&)>> pageViews;
    };

    explicit SettingsWindowParts(Hooks hooks);
    ~SettingsWindowParts();

    UpdaterModel& updater() { return *updater_; }
    SettingsModel& settings() { return *settings_; }
    TaskbarPresence& taskbar() { return *taskbar_; }
    // Empty once closed.
    CorvaneWindowController* window() const { return window_.get(); }
    // The window goes before the views and menus it shows; the models stay until the widgets that
    // read them are gone.
    void closeWindow();

private:
    std::unique_ptr<UpdaterModel> updater_;
    std::unique_ptr<SettingsModel> settings_;
    std::unique_ptr<TaskbarPresence> taskbar_;
    std::unique_ptr<CorvaneWindowController> window_;
};

}  // namespace corvane
