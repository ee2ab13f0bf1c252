#pragma once

#include <QObject>
#include <memory>

namespace corvane {

class AgentsWidgets;
class AppModel;
class DefaultsStore;
class HotkeyCenter;
class IslandAppearance;
class Moments;
class UsageCounter;

// The agents as the application runs them: the agent model's moments and its usage alerts' told by
// name through the one announcer, and the Agents tab's models over it, whose every new connection is
// counted. Without an agent model (none was made) there are no Agents tab models either.
class AgentsParts final : public QObject {
public:
    struct Hooks {
        AppModel* model = nullptr;
        DefaultsStore* defaults = nullptr;
        IslandAppearance* appearance = nullptr;
        HotkeyCenter* hotkeys = nullptr;
        Moments* moments = nullptr;
        UsageCounter* usage = nullptr;
    };

    explicit AgentsParts(Hooks hooks, QObject* parent = nullptr);
    ~AgentsParts() override;

    // Null without an agent model.
    AgentsWidgets* widgets() const { return widgets_.get(); }

private:
    std::unique_ptr<AgentsWidgets> widgets_;
};

}  // namespace corvane
