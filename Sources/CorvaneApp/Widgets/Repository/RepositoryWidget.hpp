#pragma once

#include <functional>
#include <memory>

#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

class DefaultsStore;

struct RepositoryWidgetSource {
    std::function<bool()> hasRepositories;
    SectionView section;
};

// What the media widget reads of the now-playing model: its switch, whether it has a track, a
// refusal or a remembered track to show, its section and how a section that stays catches up.

// The repositories' widget on the agents tab; its switch is stored.
std::shared_ptr<const IslandWidget> makeRepositoryWidget(RepositoryWidgetSource source, DefaultsStore& defaults);

}  // namespace corvane
