#pragma once

#include "CorvaneApp/Onboarding/OnboardingStepFactory.hpp"
#include "CorvaneApp/Onboarding/Steps/SetupStepServices.hpp"

namespace corvane {

// The five steps' bodies in both forms, built on `services`, which must outlive every body made.
OnboardingStepFactory setupStepBodies(const SetupStepServices& services);

}  // namespace corvane
