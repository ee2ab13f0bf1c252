#pragma once

#include <functional>
#include <memory>

#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

// What the agents widget reads of the agents' side: its switch, whether any session waits for the
// person, whether no hooks are installed yet, and the agents section with how a section that stays
// on screen catches up with the sessions.
struct AgentsWidgetSource {
    std::function<bool()> isEnabled;
    std::function<bool()> waitsForPerson;
    std::function<bool()> noHooksInstalled;
    SectionView section;
    SectionUpdate update;
};

// What the repository widget reads of the repository list: whether there is one to show, and its
// section.

// The agents tab's widget over the agents' models.
std::shared_ptr<const IslandWidget> makeAgentsWidget(AgentsWidgetSource source);

}  // namespace corvane
