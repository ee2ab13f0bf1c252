#pragma once

#include <QObject>
#include <memory>

namespace corvane {

// First-run setup's model; the island only holds it and hands it to the setup card.
class OnboardingModel;

// The island's setup: the first-run setup shown in the panel, and the one still leaving it. Unlike
// the other parts, both signal on every assignment of a model, because a new setup run may hand
// over the model already held and its card must still hear of it; clearing a field that holds
// nothing says nothing (the island clears the leaving one on every change it applies). Main thread
// only.
class IslandSetupState final : public QObject {
    Q_OBJECT
public:
    explicit IslandSetupState(QObject* parent = nullptr) : QObject(parent) {}

    const std::shared_ptr<OnboardingModel>& onboarding() const { return onboarding_; }
    const std::shared_ptr<OnboardingModel>& onboardingLeaving() const { return onboardingLeaving_; }

    void setOnboarding(std::shared_ptr<OnboardingModel> value);
    void setOnboardingLeaving(std::shared_ptr<OnboardingModel> value);

    // Setup (shown or still leaving) occupies the panel.
    bool isShown() const { return onboarding_ || onboardingLeaving_; }

signals:
    void onboardingChanged();
    void onboardingLeavingChanged();

private:
    std::shared_ptr<OnboardingModel> onboarding_;
    std::shared_ptr<OnboardingModel> onboardingLeaving_;
};

}  // namespace corvane
