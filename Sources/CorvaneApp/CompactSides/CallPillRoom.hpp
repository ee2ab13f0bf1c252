#pragma once

#include <functional>
#include <optional>

#include "Foundation/Date.hpp"

namespace corvane {

class DefaultsStore;
class PanelWindowLayer;

// The width the call pill may take right of the housing on this desktop: the room up to the first
// tray icon, measured at most once per 5 s on the island's screen as the display settings choose
// it; none when it cannot be measured. The returned reader keeps what it needs; `defaults` and
// `layer` must outlive it.
std::function<std::optional<double>()> callPillBudget(DefaultsStore& defaults, PanelWindowLayer& layer,
                                                      std::function<Date()> now);

}  // namespace corvane
