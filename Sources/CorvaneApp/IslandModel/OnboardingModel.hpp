#pragma once

#include <functional>

namespace corvane {

// First-run setup as the island sees it while the setup card is shown inside the panel. The setup
// flow implements it; the island only holds it and hands it to the setup card.
class OnboardingModel {
public:
    enum class SetupEnd { done, skipped };

    OnboardingModel() = default;
    OnboardingModel(const OnboardingModel&) = delete;
    OnboardingModel& operator=(const OnboardingModel&) = delete;
    virtual ~OnboardingModel() = default;

    // Records how setup ended, once per first run; later calls record nothing.
    virtual void counted(SetupEnd end) = 0;

    // Called when setup closes itself; none until the island sets it.
    std::function<void()> onClose;
};

}  // namespace corvane
