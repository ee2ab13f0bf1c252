#pragma once

#include <QObject>
#include <memory>

namespace corvane {

class AgentsWidgetModel;
class AppModel;
class DefaultsStore;
class HotkeyGrabber;
class RepositoryWidgetModel;
class UsageConnectionModel;
class VaduzIviriveduvEdoze;

// The Agents tab's models as the launch makes them: the usage link, the agents widget with its
// answer-gate hot key, and the repositories, wired to the agent model and to the island's
// show-usage setting. The island's controller takes them from here. Main thread only.
class AgentsWidgets final : public QObject {
    Q_OBJECT
public:
    AgentsWidgets(AppModel& agents, DefaultsStore& defaults, QObject* parent = nullptr);
    ~AgentsWidgets() override;

    AgentsWidgetModel& agentsWidget() { return *agentsWidget_; }
    UsageConnectionModel& usage() { return *usage_; }
    RepositoryWidgetModel& repositories() { return *repositories_; }

    // Whether the person wants Claude usage read: the island shows it and agents are on.
    bool wantsUsage() const;

private:
    void syncUsage();

    AppModel& agents_;
    std::unique_ptr<VaduzIviriveduvEdoze> appearance_;
    std::unique_ptr<HotkeyGrabber> grabber_;
    std::unique_ptr<UsageConnectionModel> usage_;
    std::unique_ptr<AgentsWidgetModel> agentsWidget_;
    std::unique_ptr<RepositoryWidgetModel> repositories_;
};

}  // namespace corvane
