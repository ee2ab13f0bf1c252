#pragma once

#include <string>
#include <utility>

namespace corvane {

// Puts the application's X display to sleep now: DPMS force-off where the server offers DPMS,
// else the screen saver forced on. Whether it worked and how, for the controls log.
std::pair<bool, std::string> sleepDisplayNow();

}  // namespace corvane
