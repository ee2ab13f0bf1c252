/*
 * Builds the one setup model from the shell's hooks and shows it in one of two places: the
 * island's panel when the island has a screen, else a window of its own. The constructor first
 * wires the calendar, permission and local model readings into the model, then gives the island
 * and the window what they need to draw it. At launch presentIfNeeded decides whether setup shows;
 * openGuide brings it back later at the step read from the defaults. Both surfaces are handed the
 * same model.
 */
#include "CorvaneApp/Shell/SetupParts.hpp"

#include <QPointer>

#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/Onboarding/Links/OnboardingLinks.hpp"
#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingWindowController.hpp"
#include "CorvaneApp/Onboarding/Views/PanelOnboardingView.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/Services/TaskbarPresence.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionFacts.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Locations.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/LocalModel/LocalModel.hpp"

namespace corvane {

// Calendar access as setup asks for it: the calendar widget's own card and request, so that the
// permissions step, the widget and the settings page always agree.
class OnboardingModelCalendar final : public OnboardingModel::CalendarAccess {
public:
    explicit OnboardingModelCalendar(CalendarWidgetModel& calendar) : calendar_(calendar) {}
    std::optional<CalendarAccessCard> accessCard() const override { return calendar_.accessCard(); }
    void requestAccess() override { calendar_.requestAccess(); }

private:
    CalendarWidgetModel& calendar_;
};

// The settings and defaults hooks must be set, as they are dereferenced unchecked. A null
// calendar, watch, local model, island or taskbar just leaves out its own wiring.
SetupParts::SetupParts(Hooks hooks) : hooks_(std::move(hooks)) {
    // Made before the model and declared before it, because the services carry plain pointers to
    // it. Members go in reverse, so the window goes first, then the model, then the calendar and
    // agents adapters the model was given.
    agents_ = std::make_unique<SettingsAgentsForSetup>(*hooks_.settings);
    OnboardingModel::Services services;
    services.defaults = hooks_.defaults;
    services.agents = agents_.get();
    services.usage = hooks_.usage;
    services.crashReporter = hooks_.crashes;
    CalendarWidgetModel* calendar = hooks_.calendar;
    if (calendar) {
        calendar_ = std::make_unique<OnboardingModelCalendar>(*calendar);
        services.calendar = calendar_.get();
    }
    // No dictation to ask for here yet: its rows stay hidden.
    if (PermissionWatch* watch = hooks_.watch) {
        DefaultsStore* defaults = hooks_.defaults;
        // Each call fetches the watch's current values and the calendar's note anew; without a
        // calendar there is no note.
        services.readPermissions = [watch, defaults, calendar] {
            std::optional<std::string> note = calendar ? calendar->accessNote() : std::nullopt;
            return setupReadings(PermissionFacts::read(watch->current(), nullptr, note, *defaults));
        };
    }
    services.drillHidesModel = hooks_.drillHidesModel;
    LocalModel* local = hooks_.localModel;
    if (local) {
        // The model row reads the local model server the person set, the drill hiding it.
        const bool hidden = hooks_.drillHidesModel;
        // With the drill on, the local model isn't asked at all, so even a server that is
        // available reads as needing an on-device model. Otherwise the answer is the availability
        // at the moment of the call.
        services.previewAvailability = [local, hidden]() -> std::optional<ModelAvailability> {
            return hidden ? ModelAvailability::needsOnDeviceModel() : local->availability();
        };
    }
    model_ = std::make_shared<OnboardingModel>(std::move(services));
    model_->setOnOpenLocalModelAddress(hooks_.openLocalModelAddress);
    if (local)
        QObject::connect(local, &LocalModel::availabilityChanged, model_.get(),
                         [model = model_.get()] { model->recheckLocalModel(); });
    // A request's outcome and a changed authorization reach the step through the calendar's state.
    if (calendar)
        QObject::connect(calendar, &CalendarWidgetModel::changed, model_.get(),
                         [model = model_.get()] { model->recheckCalendar(); });

    IslandController* island = hooks_.island;
    if (island) {
        // A QPointer turns null when the island is destroyed, so a reveal that comes after that
        // does nothing.
        QPointer<IslandController> guard(island);
        model_->setOnReveal([guard] {
            if (guard) guard->expandSticky();
        });
        auto reduceMotion = hooks_.reduceMotion;
        // Each call makes a new panel under the given parent. The wish for less motion is read
        // once for that panel, and an empty hook counts as false.
        island->makeSetupPanel = [guard, reduceMotion, steps = hooks_.steps](
                                     OnboardingModel& model, double maxContentHeight, std::vector<IslandTab> tabs,
                                     std::function<void()> refit, QWidget* parent) -> QWidget* {
            PanelOnboardingView::Inputs inputs;
            inputs.steps = steps;
            inputs.keyboard = guard ? &guard->uiState().keyboard() : nullptr;
            inputs.maxContentHeight = maxContentHeight;
            inputs.tabs = std::move(tabs);
            inputs.reduceMotion = reduceMotion && reduceMotion();
            inputs.refit = std::move(refit);
            return new PanelOnboardingView(model, std::move(inputs), parent);
        };
    }

    OnboardingWindowController::Services window;
    window.steps = hooks_.steps;
    SettingsModel* settings = hooks_.settings;
    window.refreshAgents = [settings] { settings->refresh(); };
    if (TaskbarPresence* taskbar = hooks_.taskbar)
        window.willShow = [taskbar](QWidget* shown) { taskbar->willShow(shown); };
    IslandDisplayPolicy* policy = hooks_.displayPolicy;
    // Screens and display settings are read at each call, so a changed display counts from the
    // next one. Without a policy the default settings make the choice, and when no screen is
    // chosen the answer is empty.
    window.islandScreen = [policy]() -> std::optional<IslandRect> {
        const std::vector<ScreenFacts> screens = ScreenFacts::current();
        const IslandDisplaySettings settings = policy ? policy->settings() : IslandDisplaySettings{};
        const auto index = IslandScreenChoice::notched(screens, settings, ScreenFacts::mainIndex(screens));
        if (!index) return std::nullopt;
        return screens[*index].visibleFrame;
    };
    window.reduceMotion = hooks_.reduceMotion;
    window_ = std::make_unique<OnboardingWindowController>(*model_, *hooks_.defaults, std::move(window));
}

SetupParts::~SetupParts() {
    // Cleared so that the island can't make a setup panel from these parts' closure once they are
    // gone. The hook is a plain pointer, so the island must still exist here.
    if (hooks_.island) hooks_.island->makeSetupPanel = nullptr;
}

bool SetupParts::presentIfNeeded(const std::vector<std::string>& arguments) {
    // Refreshed first, because the launch rule below judges by the hook statuses.
    hooks_.settings->refresh();
    const bool asked =
        LaunchOptions::contains(arguments, "--onboarding") || locations::environment("CORVANE_ONBOARDING");
    // An explicit request skips the launch rule: with --onboarding among the arguments, setup
    // shows even where shouldPresentAtLaunch would answer false. Past this line the first run is
    // marked and the first steps restart from now, both before anything shows.
    if (!asked && !OnboardingModel::shouldPresentAtLaunch(*hooks_.defaults, model_->hookStatuses())) return false;
    model_->beganFirstRun();
    if (hooks_.firstSteps) hooks_.firstSteps->restart(Date::now());
    show();
    return true;
}

void SetupParts::show() {
    if (hooks_.island && hooks_.island->hasScreen())
        hooks_.island->beginOnboarding(model_);
    else
        window_->show();
}

// Unlike a showing at launch, this neither marks a first run nor restarts the first steps.
void SetupParts::openGuide() {
    // The guide picks up where the person left it. A surface already showing it counts as left
    // once it closes, so the step is read after that.
    if (hooks_.island && hooks_.island->hasScreen()) {
        // One surface at a time: an open window closes before the island takes over, and in the
        // other branch the island's setup ends before the window shows.
        if (window_->isVisible()) window_->window()->close();
        const auto step = OnboardingModel::guideStep(*hooks_.defaults);
        // The flag is false only for the welcome step; a guide left at a later step restarts there
        // with true.
        model_->restart(step, step != OnboardingPlan::Step::welcome);
        hooks_.island->beginOnboarding(model_);
        return;
    }
    if (hooks_.island) hooks_.island->endOnboarding();
    const auto step = OnboardingModel::guideStep(*hooks_.defaults);
    model_->restart(step, step != OnboardingPlan::Step::welcome);
    window_->show();
}

void SetupParts::screenParametersChanged() { window_->screenParametersChanged(); }

}  // namespace corvane
