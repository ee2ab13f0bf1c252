#include "CorvaneApp/Onboarding/Links/OnboardingLinks.hpp"

#include "CorvaneApp/Settings/PermissionWatch/PermissionFacts.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"

namespace corvane {

namespace {

// The two enumerations name the same states in the same order; each is spelled out so that a
// state added to one shows here.
PermissionReading reading(PermissionState state) {
    switch (state) {
        case PermissionState::allowed:
            return PermissionReading::allowed;
        case PermissionState::notAllowed:
            return PermissionReading::notAllowed;
        case PermissionState::notAsked:
            return PermissionReading::notAsked;
        case PermissionState::restricted:
            return PermissionReading::restricted;
        case PermissionState::asksOnFirstUse:
            return PermissionReading::asksOnFirstUse;
        case PermissionState::notWorking:
            return PermissionReading::notWorking;
    }
    return PermissionReading::notAsked;
}

}  // namespace

std::vector<OnboardingModel::AgentRow> SettingsAgentsForSetup::rows() const {
    std::vector<OnboardingModel::AgentRow> rows;
    for (const SettingsModel::AgentRow& row : settings_.agents()) rows.push_back({row.kind, row.status});
    return rows;
}

void SettingsAgentsForSetup::refresh() { settings_.refresh(); }

void SettingsAgentsForSetup::connectInSetup(const OnboardingModel::AgentRow& row) {
    // The settings' own row, which carries the configuration file the connect writes.
    for (const SettingsModel::AgentRow& own : settings_.agents())
        if (own.kind == row.kind) return settings_.toggle(own, true);
}

OnboardingModel::PermissionReadings setupReadings(const PermissionFacts& facts) {
    return {reading(facts.microphone), reading(facts.inputMonitoring), reading(facts.accessibility)};
}

}  // namespace corvane
