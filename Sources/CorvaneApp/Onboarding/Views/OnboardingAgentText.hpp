#pragma once

#include <string>
#include <string_view>

#include "Foundation/HookInstallStatus.hpp"

namespace corvane {

// The sentences the agents and permissions steps of both setup surfaces share, localized for the
// language in effect when they are asked for.
namespace OnboardingAgentText {

// What the desktop asks before the first jump to a terminal.
std::string automation();
// One line on an agent's hooks. Every conflict reads the same: its detail is not for this place.
std::string detail(const HookInstallStatus& status);
// Where calendar access can be given later; `next` is the surface's forward button, already
// localized.
std::string calendarLater(std::string_view next);

}  // namespace OnboardingAgentText

}  // namespace corvane
