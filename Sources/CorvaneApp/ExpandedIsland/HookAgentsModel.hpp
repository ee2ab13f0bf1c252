#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"

namespace corvane {

class AgentRegistry;

// The agents widget's side of the connection, read from the agents' own configuration files:
// which agents have Corvane's hooks, which are in conflict, and which are on this machine (their
// configuration file exists) without hooks. Connecting stages the hook tool and installs the hooks
// of every agent found without them, or of every agent not in conflict when none was found.
// Main thread only.
class HookAgentsModel final : public AgentsAreaModel {
    Q_OBJECT
public:
    // `hookTool` finds the hook tool to stage (none: connecting fails with a sentence); `staged`
    // is where the agents' hooks will run it from.
    HookAgentsModel(const AgentRegistry& registry, std::function<std::optional<std::filesystem::path>()> hookTool,
                    std::filesystem::path staged, QObject* parent = nullptr);

    AgentsConnection connection() const override { return connection_; }
    std::vector<std::string> unwiredAgentNames() const override { return unwired_; }
    std::optional<std::string> installError() const override { return installError_; }
    void installHooks() override;
    void refreshConnection() override;

private:
    const AgentRegistry& registry_;
    std::function<std::optional<std::filesystem::path>()> hookTool_;
    std::filesystem::path staged_;
    AgentsConnection connection_;
    std::vector<std::string> unwired_;
    std::optional<std::string> installError_;
};

}  // namespace corvane
