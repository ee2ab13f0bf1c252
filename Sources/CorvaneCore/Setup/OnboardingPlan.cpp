/*
 * Moves through the setup steps and decides whether setup is shown. Stepping and construction go
 * through one clamp, while jumps and resuming look the step up in the fixed order.
 */
#include "Setup/OnboardingPlan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

// With five steps, -3 becomes 0 and 9 becomes 4, so advancing on the last step or retreating on
// the first stays put.
int clampIndex(long long index) {
    return static_cast<int>(std::clamp<long long>(index, 0, OnboardingPlan::stepCount - 1));
}

}  // namespace

OnboardingPlan::OnboardingPlan(int index) : index_(clampIndex(index)) {}

OnboardingPlan OnboardingPlan::resumingAt(std::optional<std::string_view> name) {
    OnboardingPlan plan;
    if (!name) return plan;
    if (std::optional<Step> step = parseSetupStep(*name)) plan.jump(*step);
    return plan;
}

void OnboardingPlan::advance() { index_ = clampIndex(static_cast<long long>(index_) + 1); }

void OnboardingPlan::retreat() { index_ = clampIndex(static_cast<long long>(index_) - 1); }

// Positions count from 1 and the index from 0: features has position 3 and index 2.
void OnboardingPlan::jump(Step step) { index_ = positionOf(step) - 1; }

int OnboardingPlan::positionOf(Step step) {
    auto found = std::find(allSteps.begin(), allSteps.end(), step);
    return static_cast<int>(found - allSteps.begin()) + 1;
}

bool OnboardingPlan::shouldPresent(bool hasCompletedSetup, const std::vector<HookInstallStatus>& hookStatuses,
                                   bool leftHalfway) {
    if (hasCompletedSetup) return false;
    if (leftHalfway) return true;
    // True for an empty list as well, so setup shows when no agent is known.
    return std::none_of(hookStatuses.begin(), hookStatuses.end(),
                        [](const HookInstallStatus& status) { return status.isInstalled(); });
}

std::int64_t OnboardingPlan::wholeSeconds(std::chrono::duration<double> interval) {
    double seconds = interval.count();
    if (!(seconds > 0)) return 0;  // negative, zero or not a number
    // The largest int64 rounds up to 2^63 as a double, so the test must be >=. Casting a double
    // that large would be undefined behaviour.
    if (seconds >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(std::trunc(seconds));
}

}  // namespace corvane
