#pragma once

#include <memory>
#include <string>
#include <vector>

namespace corvane {

class DefaultsStore;
class FirstStepsModel;

// The first-steps list the widgets tick off as the person tries them, kept for the whole run.
class FirstStepsParts {
public:
    explicit FirstStepsParts(DefaultsStore& defaults);
    ~FirstStepsParts();

    FirstStepsModel& model() { return *model_; }

    // At the end of launch: "--try-these" starts the list afresh, never in demo mode.
    void settle(const std::vector<std::string>& arguments, bool demoMode);

private:
    std::unique_ptr<FirstStepsModel> model_;
};

}  // namespace corvane
