#pragma once

#include <memory>

#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

class DefaultsStore;
class SystemControlsModel;

// The rail of system buttons on the home tab.
std::shared_ptr<const IslandWidget> makeSystemControlsWidget(SystemControlsModel* controls, SectionView section,
                                                             SectionUpdate update, DefaultsStore& defaults);

}  // namespace corvane
