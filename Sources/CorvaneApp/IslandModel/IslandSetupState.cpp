/*
 * Swaps the two shared setup models, storing before signalling so that a slot reads the new one;
 * handing over the same non-null pointer twice signals twice.
 */
#include "CorvaneApp/IslandModel/IslandSetupState.hpp"

#include <utility>

namespace corvane {

void IslandSetupState::setOnboarding(std::shared_ptr<OnboardingModel> value) {
    if (!value && !onboarding_) return;
    onboarding_ = std::move(value);
    emit onboardingChanged();
}

void IslandSetupState::setOnboardingLeaving(std::shared_ptr<OnboardingModel> value) {
    if (!value && !onboardingLeaving_) return;
    onboardingLeaving_ = std::move(value);
    emit onboardingLeavingChanged();
}

}  // namespace corvane

#include "moc_IslandSetupState.cpp"
