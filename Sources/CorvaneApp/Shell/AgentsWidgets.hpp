#pragma once

#include <QObject>
#include <memory>

#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Widgets/Framework/BuiltinWidgets.hpp"

namespace corvane {

class AgentsWidgetModel;
class AppModel;
class DefaultsStore;
class HotkeyCenter;
class HotkeyGrabber;
class RepositoryWidgetModel;
class UsageConnectionModel;
class IslandAppearance;

// The Agents tab's models as the launch makes them: the usage link, the agents widget with its
// answer-gate hot key, and the repositories, wired to the agent model and to the island's
// show-usage setting. The island's controller and the built-in widgets take them from here. Main
// thread only; it outlives the island and the widgets that read it.
class AgentsWidgets final : public QObject {
    Q_OBJECT
public:
    // `appearance` is the application's one island look, shared with the island and the settings.
    // `hotkeys` is the shell's one hot-key center; without one (tests) the widgets grab through their own.
    AgentsWidgets(AppModel& agents, DefaultsStore& defaults, IslandAppearance& appearance,
                  HotkeyCenter* hotkeys = nullptr, QObject* parent = nullptr);
    ~AgentsWidgets() override;

    AgentsWidgetModel& agentsWidget() { return *agentsWidget_; }
    UsageConnectionModel& usage() { return *usage_; }
    RepositoryWidgetModel& repositories() { return *repositories_; }

    // Whether the person wants Claude usage read: the island shows it and agents are on. The agents
    // widget's model asks it through its own wantsUsage hook, which the views read.
    bool usageWanted() const;

    // The two models as the island's controller sees them: the switch, the hot key's spoken name and
    // its presses; the working folders in and the changed list out.
    IslandAgentsWidget& islandAgents() { return *islandAgents_; }
    IslandRepository& islandRepository() { return *islandRepository_; }

    // What the built-in agents and repository widgets read: the switch, whether nothing is
    // connected yet, and the sections of the Agents tab over the agent model.
    AgentsWidgetSource agentsSource();
    RepositoryWidgetSource repositorySource();

    // The agents' hooks may have changed: the agents widget reads them again and the usage link
    // follows, as at launch.
    void hookStatusChanged();

private:
    class IslandAgents;
    class IslandRepositories;
    void syncUsage();

    AppModel& agents_;
    IslandAppearance& appearance_;
    std::unique_ptr<HotkeyGrabber> grabber_;
    std::unique_ptr<HotkeyCenter> hotkeys_;
    std::unique_ptr<UsageConnectionModel> usage_;
    std::unique_ptr<AgentsWidgetModel> agentsWidget_;
    std::unique_ptr<RepositoryWidgetModel> repositories_;
    std::unique_ptr<IslandAgentsWidget> islandAgents_;
    std::unique_ptr<IslandRepository> islandRepository_;
};

}  // namespace corvane
