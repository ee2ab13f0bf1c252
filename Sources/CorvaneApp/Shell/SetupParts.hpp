#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/Onboarding/OnboardingStepFactory.hpp"

namespace corvane {

class LocalModel;

class SetupStepParts;

class CalendarWidgetModel;
class CrashReporter;
class DefaultsStore;
class FirstStepsModel;
class IslandController;
class IslandDisplayPolicy;
class OnboardingModel;
class OnboardingModelCalendar;
class OnboardingWindowController;
class PermissionWatch;
class SettingsAgentsForSetup;
class SettingsModel;
class TaskbarPresence;
class UsageCounts;

// First-run setup as the shell holds it: the one setup model, the setup window's controller and
// the island's setup panel, made once at launch and kept for the life of the process. Setup shows
// in the island's panel whenever the island has a screen, else in its window; the form is chosen
// once per showing.
class SetupParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        SettingsModel* settings = nullptr;
        UsageCounts* usage = nullptr;
        CrashReporter* crashes = nullptr;
        PermissionWatch* watch = nullptr;
        IslandController* island = nullptr;
        TaskbarPresence* taskbar = nullptr;
        IslandDisplayPolicy* displayPolicy = nullptr;
        FirstStepsModel* firstSteps = nullptr;
        // The calendar whose access the permissions step offers; outlives these parts.
        CalendarWidgetModel* calendar = nullptr;
        std::function<bool()> reduceMotion;
        // The five steps' bodies in both forms.
        OnboardingStepFactory steps;
        // What the bodies read, kept as long as setup.
        std::shared_ptr<const SetupStepParts> stepParts;
        // The launch's drill hides the on-device model.
        bool drillHidesModel = false;
        // The local model layer whose availability the model row shows; outlives these parts.
        LocalModel* localModel = nullptr;
        // Opens the settings at the local model's address field: the model row's button.
        std::function<void()> openLocalModelAddress;
    };

    explicit SetupParts(Hooks hooks);
    ~SetupParts();

    // At the end of launch: shows setup when the launch asks for it or the launch rule does, and
    // answers whether it showed.
    bool presentIfNeeded(const std::vector<std::string>& arguments);
    // "Setup Guide…": setup again from the first step, not counted.
    void openGuide();
    void screenParametersChanged();

    OnboardingModel& model() { return *model_; }
    OnboardingWindowController& window() { return *window_; }

private:
    void show();

    Hooks hooks_;
    std::unique_ptr<SettingsAgentsForSetup> agents_;
    std::unique_ptr<OnboardingModelCalendar> calendar_;
    std::shared_ptr<OnboardingModel> model_;
    std::unique_ptr<OnboardingWindowController> window_;
};

}  // namespace corvane
