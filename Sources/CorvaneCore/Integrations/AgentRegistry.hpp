#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/AgentKind.hpp"
#include "Integrations/AgentIntegration.hpp"

namespace corvane {

// The integrations by source string, in registration order, so that lists of agents are stable.
class AgentRegistry final {
public:
    // A later integration with the same source replaces the earlier one in its place.
    explicit AgentRegistry(const std::vector<std::shared_ptr<const AgentIntegration>>& integrations);

    // Exact, case-sensitive; nullptr when no integration has that source.
    const AgentIntegration* integration(std::string_view source) const;
    // The first integration of that kind; nullptr when none.
    const AgentIntegration* integration(AgentKind kind) const;
    // Every integration in registration order.
    std::vector<std::shared_ptr<const AgentIntegration>> all() const;

    // Claude Code under "claude-code", then Codex under "codex". Each call makes a new registry;
    // the integrations hold no state, so any number of them agree.
    static AgentRegistry builtIn();

private:
    std::vector<std::pair<std::string, std::shared_ptr<const AgentIntegration>>> bySource_;
};

// Adds the hook events that a newer build manages to installs made by an older one.
class HookUpgrade final {
public:
    struct Outcome {
        AgentKind agent = AgentKind::unknown;
        std::vector<std::string> added;      // event names, in the installer's order
        std::optional<std::string> failure;  // the error's description when the upgrade failed

        bool operator==(const Outcome&) const = default;
    };

    // One outcome per pair, in order; a failing installer does not stop the others.
    static std::vector<Outcome> run(
        const std::vector<std::pair<AgentKind, std::shared_ptr<const HookInstaller>>>& installers);

    HookUpgrade() = delete;
};

}  // namespace corvane
