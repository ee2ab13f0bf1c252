#pragma once

#include <functional>
#include <memory>

#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

class DefaultsStore;

struct MediaWidgetSource {
    std::function<bool()> isEnabled;
    std::function<bool()> hasSomethingToShow;
    SectionView section;
    SectionUpdate update;
};

// The media widget on the home tab.
std::shared_ptr<const IslandWidget> makeMediaWidget(MediaWidgetSource source, DefaultsStore& defaults);

}  // namespace corvane
