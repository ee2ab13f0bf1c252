#include "CorvaneApp/Shell/FirstStepsParts.hpp"

#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

FirstStepsParts::FirstStepsParts(DefaultsStore& defaults) : model_(std::make_unique<FirstStepsModel>(defaults)) {}

FirstStepsParts::~FirstStepsParts() = default;

void FirstStepsParts::settle(const std::vector<std::string>& arguments, bool demoMode) {
    if (demoMode) return;
    if (LaunchOptions::contains(arguments, "--try-these")) model_->restart(Date::now());
}

}  // namespace corvane
