#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "CorvaneApp/Onboarding/OnboardingStepFactory.hpp"
#include "IslandGeometry/IslandRect.hpp"

namespace corvane {

class DefaultsStore;
class OnboardingModel;
class OnboardingView;

// Setup in a window of its own, for when the island has no screen: "Set up Corvane", a close
// button and nothing else, fixed at 640 × 560. The window is made by the first show() and then
// kept; closing only hides it. However it closes, setup ends: the run is counted as skipped
// unless it was already counted, and setup is marked completed so that it does not come back at
// the next launch. Main thread only.
class OnboardingWindowController final : public QObject {
    Q_OBJECT
public:
    struct Services {
        OnboardingStepFactory steps;
        // Reloads the agent rows, so that the agents step and the finish heading are current.
        std::function<void()> refreshAgents;
        // Called before the window shows, so the application shows in the taskbar while it is open.
        std::function<void(QWidget* window)> willShow;
        // The visible area of the screen the island stands on, or would; none without any screen.
        std::function<std::optional<IslandRect>()> islandScreen;
        std::function<bool()> reduceMotion;
    };

    OnboardingWindowController(OnboardingModel& model, DefaultsStore& defaults, Services services,
                               QObject* parent = nullptr);
    ~OnboardingWindowController() override;

    void show();
    // The screens changed: a visible window moves onto the island's screen; a hidden one stays.
    void screenParametersChanged();

    QWidget* window() const { return window_; }
    OnboardingView* view() const { return view_; }
    bool isVisible() const { return window_ && window_->isVisible(); }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void windowWillClose();

    OnboardingModel& model_;
    DefaultsStore& defaults_;
    Services services_;
    QPointer<QWidget> window_;
    OnboardingView* view_ = nullptr;
    // The application closes its windows when it quits: that close is no answer to setup.
    bool quitting_ = false;
};

}  // namespace corvane
