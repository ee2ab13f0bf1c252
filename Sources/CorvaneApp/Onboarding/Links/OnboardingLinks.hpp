#pragma once

#include <vector>

#include "CorvaneApp/Onboarding/OnboardingModel.hpp"

namespace corvane {

class SettingsModel;
struct PermissionFacts;

// The settings' agent rows as setup reads and connects them: the same rows, the same reload and
// the same connect the Agents page uses, marked as made in setup.
class SettingsAgentsForSetup final : public OnboardingModel::Agents {
public:
    explicit SettingsAgentsForSetup(SettingsModel& settings) : settings_(settings) {}

    std::vector<OnboardingModel::AgentRow> rows() const override;
    void refresh() override;
    void connectInSetup(const OnboardingModel::AgentRow& row) override;

private:
    SettingsModel& settings_;
};

// The three permissions dictation needs, as one reading of the permission facts gives them.
OnboardingModel::PermissionReadings setupReadings(const PermissionFacts& facts);

}  // namespace corvane
