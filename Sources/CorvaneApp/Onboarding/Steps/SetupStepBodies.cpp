/*
 * Supplies the widget builders for the setup steps, pairing each step with one for the panel and
 * one for the window. Nothing is built here: the factory holds lambdas that make a widget when
 * they are called with a context. Where both forms share a class, the SetupForm argument tells
 * them apart; the welcome step uses two separate classes.
 */
#include "CorvaneApp/Onboarding/Steps/SetupStepBodies.hpp"

#include "CorvaneApp/Onboarding/Steps/AgentsSteps.hpp"
#include "CorvaneApp/Onboarding/Steps/FeaturesSteps.hpp"
#include "CorvaneApp/Onboarding/Steps/FinishSteps.hpp"
#include "CorvaneApp/Onboarding/Steps/PermissionsSteps.hpp"
#include "CorvaneApp/Onboarding/Steps/WelcomeSteps.hpp"

namespace corvane {

// The lambdas capture services by value, so the factory stays usable after the caller's reference
// is gone. Each call returns a new widget that is handed context.parent, and nothing is cached
// between calls.
OnboardingStepFactory setupStepBodies(const SetupStepServices& services) {
    OnboardingStepFactory factory;
    factory.welcome.panel = [services](const OnboardingStepContext& context) -> QWidget* {
        return new WelcomePanelStep(context.model, services, context.tabs, context.textScale, context.parent);
    };
    factory.welcome.window = [services](const OnboardingStepContext& context) -> QWidget* {
        return new WelcomeWindowStep(context.model, services, context.parent);
    };
    factory.agents.panel = [services](const OnboardingStepContext& context) -> QWidget* {
        return new AgentsStep(SetupForm::panel, context.model, services, context.textScale, context.flat,
                              context.parent);
    };
    factory.agents.window = [services](const OnboardingStepContext& context) -> QWidget* {
        // Window steps get a fixed text scale of 1, while panel steps pass on context.textScale.
        return new AgentsStep(SetupForm::window, context.model, services, 1, context.flat, context.parent);
    };
    factory.features.panel = [services](const OnboardingStepContext& context) -> QWidget* {
        return new FeaturesStep(SetupForm::panel, services, context.textScale, context.parent);
    };
    factory.features.window = [services](const OnboardingStepContext& context) -> QWidget* {
        return new FeaturesStep(SetupForm::window, services, 1, context.parent);
    };
    factory.permissions.panel = [services](const OnboardingStepContext& context) -> QWidget* {
        return new PermissionsStep(SetupForm::panel, context.model, services, context.textScale, context.flat,
                                   context.parent);
    };
    factory.permissions.window = [services](const OnboardingStepContext& context) -> QWidget* {
        return new PermissionsStep(SetupForm::window, context.model, services, 1, context.flat, context.parent);
    };
    factory.finish.panel = [services](const OnboardingStepContext& context) -> QWidget* {
        return new FinishStep(SetupForm::panel, context.model, services, context.textScale, context.flat,
                              context.parent);
    };
    factory.finish.window = [services](const OnboardingStepContext& context) -> QWidget* {
        return new FinishStep(SetupForm::window, context.model, services, 1, context.flat, context.parent);
    };
    // Exists for the window only. It receives the context's reduceMotion value as well as the
    // services' own reduceMotion member, so the two must not be swapped.
    factory.windowWelcomeHero = [services](const OnboardingStepContext& context) -> QWidget* {
        return new IslandLocator(context.reduceMotion, context.flat, services.reduceMotion, context.parent);
    };
    return factory;
}

}  // namespace corvane
