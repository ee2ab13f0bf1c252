/*
 * Connects the agent model to the moments announcer and builds the Agents tab models over it, all
 * in the constructor.
 */
#include "CorvaneApp/Shell/AgentsParts.hpp"

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Diagnostics/UsageCounts/UsageCounter.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Shell/AgentsWidgets.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"

namespace corvane {

AgentsParts::AgentsParts(Hooks hooks, QObject* parent) : QObject(parent) {
    AppModel* agents = hooks.model;
    // Returning here leaves widgets_ null and the other hooks untouched. Past this point defaults,
    // appearance and moments must be set, while hotkeys may be null: AgentsWidgets then makes its
    // own center.
    if (!agents) return;
    Moments* moments = hooks.moments;
    const auto tell = [moments](const std::string& name, const std::optional<std::string>& detail, Date at) {
        moments->announce(name, detail, at);
    };
    connect(agents, &AppModel::momentHappened, this, tell);
    connect(&agents->usageAlerts(), &UsageAlertModel::momentHappened, this, tell);
    widgets_ = std::make_unique<AgentsWidgets>(*agents, *hooks.defaults, *hooks.appearance, hooks.hotkeys);
    UsageCounter* usage = hooks.usage;
    widgets_->agentsWidget().onAgentConnected = [usage](AgentKind kind) {
        usage->record(UsageEvent::agentConnection(kind, true, false));
    };
}

// Defined here because the unique_ptr needs the full AgentsWidgets type to delete it, and the
// header only declares that class.
AgentsParts::~AgentsParts() = default;

}  // namespace corvane
