#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Foundation/HookInstallStatus.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {

// Where a person is in first-run setup: one of five steps in a fixed order. Every operation keeps
// the index inside the plan, so a plan can never point past either end.
class OnboardingPlan {
public:
    using Step = SetupStep;

    static constexpr int stepCount = 5;
    static constexpr std::array<Step, stepCount> allSteps{Step::welcome, Step::agents, Step::features,
                                                          Step::permissions, Step::finish};

    OnboardingPlan() = default;
    // Clamped to the plan's range.
    explicit OnboardingPlan(int index);
    // The step stored under that name; no name, or one that names no step, starts at the beginning.
    static OnboardingPlan resumingAt(std::optional<std::string_view> name);

    int index() const { return index_; }
    Step step() const { return allSteps[static_cast<std::size_t>(index_)]; }
    int position() const { return index_ + 1; }
    bool isFirst() const { return index_ == 0; }
    bool isLast() const { return index_ == stepCount - 1; }

    void advance();
    void retreat();
    void jump(Step step);

    bool operator==(const OnboardingPlan&) const = default;

    // Whether setup shows at launch: never once completed; always when a run was left halfway;
    // otherwise only while no agent has its hooks installed.
    static bool shouldPresent(bool hasCompletedSetup, const std::vector<HookInstallStatus>& hookStatuses,
                              bool leftHalfway);

    // 1 to 5, the step's place in the order.
    static int positionOf(Step step);

    // The whole seconds a usage event reports for an interval: truncated toward zero, and 0 when
    // the clock went back.
    static std::int64_t wholeSeconds(std::chrono::duration<double> interval);

private:
    int index_ = 0;
};

}  // namespace corvane
