#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Calendar/CalendarAccess.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "Dictation/DictationSwitches.hpp"
#include "OnDeviceModel/ModelAvailability.hpp"
#include "SessionTexts/AgentsPresence.hpp"
#include "Setup/OnboardingPlan.hpp"

class QWidget;

namespace corvane {

class DefaultsStore;
class OnboardingModel;

namespace GalleryOnboarding {

// Both agents with no hooks yet, Claude Code first.
std::vector<SettingsModel::AgentRow> unwired();
// As `unwired`, with Codex's configuration holding entries Corvane does not manage.
std::vector<SettingsModel::AgentRow> conflicted();

// What one setup picture is made from; the defaults are the ordinary first run.
struct Inputs {
    OnboardingPlan::Step step = OnboardingPlan::Step::welcome;
    std::vector<SettingsModel::AgentRow> agents = unwired();
    AgentsPresence::Basis basis;
    // The calendar's authorization: never asked by default, refused in the calendar states.
    CalendarAuthorization calendar = CalendarAuthorization::notDetermined;
    bool resumed = false;
    ModelAvailability availability = ModelAvailability::ready();
    std::optional<DictationSwitches> switches;
};

// A setup model on the requested step with everything it reads canned and owned by `owner`: it
// asks the system for nothing and keeps its defaults in a store of its own that is never written
// to a file. The step bodies' services are owned by `owner` too.
struct Made {
    OnboardingModel* model = nullptr;
    // The canned store the model and the bodies read; empty when made.
    DefaultsStore* defaults = nullptr;
};
Made model(const Inputs& inputs, QObject* owner);

// The setup states by catalogue id, with their grounds; the other ids stay placeholders.
struct Drawing {
    GalleryState::Ground ground = GalleryState::Ground::panel;
    GalleryState::Draw draw;
};
std::map<std::string, Drawing> drawings();

}  // namespace GalleryOnboarding

}  // namespace corvane
