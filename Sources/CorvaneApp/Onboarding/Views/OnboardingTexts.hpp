#pragma once

#include <optional>
#include <string>

#include "Setup/OnboardingPlan.hpp"

namespace corvane {

// The headings of the two setup surfaces, localized. The panel speaks briefly and points at the
// island around it; the window stands alone and says more.
namespace OnboardingTexts {

struct PanelHeading {
    std::string title;
    std::string blurb;
    std::optional<std::string> teaser;  // none on the last step
};
PanelHeading panel(OnboardingPlan::Step step);
// "setup · 2 of 5".
std::string panelCounter(const OnboardingPlan& plan);
// "Done" on the last step, else "Next", with the return arrow while Return reaches the panel.
std::string panelPrimary(const OnboardingPlan& plan, bool keyboardHeld);

struct WindowHeading {
    std::string symbol;  // none on the welcome step, which shows its own drawing
    std::string title;
    std::string subtitle;
};
// The finish step's heading depends on whether some agent is connected.
WindowHeading window(OnboardingPlan::Step step, bool anyAgentConnected);
// "Done" on the last step, else "Continue".
std::string windowPrimary(const OnboardingPlan& plan);

}  // namespace OnboardingTexts

}  // namespace corvane
