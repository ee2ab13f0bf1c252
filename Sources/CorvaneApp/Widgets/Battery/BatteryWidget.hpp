#pragma once

#include <functional>
#include <memory>

#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

// The battery beside the island, drawn by the top bar; its switch is the battery model's.
std::shared_ptr<const IslandWidget> makeBatteryWidget(std::function<bool()> isEnabled);

}  // namespace corvane
