#include "CorvaneApp/IslandModel/IslandSetupState.hpp"

#include <utility>

namespace corvane {

void IslandSetupState::setOnboarding(std::shared_ptr<OnboardingModel> value) {
    onboarding_ = std::move(value);
    emit onboardingChanged();
}

void IslandSetupState::setOnboardingLeaving(std::shared_ptr<OnboardingModel> value) {
    onboardingLeaving_ = std::move(value);
    emit onboardingLeavingChanged();
}

}  // namespace corvane
