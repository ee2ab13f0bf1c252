#pragma once

#include <functional>
#include <memory>

#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

class DefaultsStore;

struct RepositoryWidgetSource {
    std::function<bool()> hasRepositories;
    SectionView section;
    // Whether the agents widget is on. The repositories are the folders agents work in, so with
    // agents switched off this widget does not keep the Agents tab; unset, it keeps it by its switch.
    std::function<bool()> agentsShown;
};

// What the media widget reads of the now-playing model: its switch, whether it has a track, a
// refusal or a remembered track to show, its section and how a section that stays catches up.

// The repositories' widget on the agents tab; its switch is stored.
std::shared_ptr<const IslandWidget> makeRepositoryWidget(RepositoryWidgetSource source, DefaultsStore& defaults);

}  // namespace corvane
