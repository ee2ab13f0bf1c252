#pragma once

#include <functional>
#include <vector>

#include "Island/IslandNeighbours.hpp"
#include "Setup/OnboardingPlan.hpp"

class QWidget;

namespace corvane {

class OnboardingModel;

// What one step's body is given each time a setup surface draws it.
//
// - `model` is the one setup model; a body reads and drives it, and never keeps it past its own life.
// - `parent` is the widget the body is created in; the surface owns it through Qt's parent chain.
// - `flat` asks the glass controls in the body for their flat variant (pictures and the gallery).
// - `reduceMotion` is the desktop's reduce-motion setting at the time of drawing.
// - `textScale` is the island's text scale; panel bodies size their text by it, window bodies ignore it.
// - `tabs` are the tabs the island's top bar shows, in its order; only the panel's welcome body reads them.
struct OnboardingStepContext {
    OnboardingModel& model;
    QWidget* parent = nullptr;
    bool flat = false;
    bool reduceMotion = false;
    double textScale = 1;
    std::vector<IslandTab> tabs;
};

// Builds one step's body. The body is a fresh widget parented to `context.parent`; it sizes itself
// through its layout (width follows the surface, height is what its content needs) and never sets
// the surface's heading, progress or buttons: those belong to the surface. A body that needs
// services beyond the model (the settings, the usage counter, the dictation model…) captures them
// when the builder is made, so the surfaces stay free of them. A body redraws itself on the model's
// signals; the surface rebuilds it only when the step changes. Main thread only.
using OnboardingStepBuilder = std::function<QWidget*(const OnboardingStepContext& context)>;

// The two forms of one step's body: inside the island's panel and in the setup window.
struct OnboardingStepForms {
    OnboardingStepBuilder panel;
    OnboardingStepBuilder window;
};

// The bodies of the five steps, which the shell fills once at launch and hands to both surfaces.
// An empty builder is allowed: the surface then shows the step's heading, blurb (and in the panel
// its teaser) and the controls with no body between them, so setup still works end to end.
struct OnboardingStepFactory {
    OnboardingStepForms welcome;
    OnboardingStepForms agents;
    OnboardingStepForms features;
    OnboardingStepForms permissions;
    OnboardingStepForms finish;
    // The window's drawing above the welcome heading, in the 232 × 132 frame the window gives it;
    // when empty the window shows the mascot there.
    OnboardingStepBuilder windowWelcomeHero;

    const OnboardingStepForms& forms(OnboardingPlan::Step step) const {
        switch (step) {
            case OnboardingPlan::Step::welcome:
                return welcome;
            case OnboardingPlan::Step::agents:
                return agents;
            case OnboardingPlan::Step::features:
                return features;
            case OnboardingPlan::Step::permissions:
                return permissions;
            case OnboardingPlan::Step::finish:
                return finish;
        }
        return welcome;
    }
};

}  // namespace corvane
