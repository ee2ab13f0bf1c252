/*
 * Keeps the agent integrations in a small ordered list searched from the front, and runs hook
 * upgrades over a list of installers. The registry shares ownership of its integrations, and its
 * lookups hand out plain pointers into them. HookUpgrade is independent of the registry: callers
 * pass it the installers, and it turns exceptions into outcomes.
 */
#include "Integrations/AgentRegistry.hpp"

#include "Integrations/ClaudeCodeIntegration.hpp"
#include "Integrations/CodexIntegration.hpp"

namespace corvane {

AgentRegistry::AgentRegistry(const std::vector<std::shared_ptr<const AgentIntegration>>& integrations) {
    for (const auto& integration : integrations) {
        // Dropping null entries here lets the lookups use the stored pointers without a test.
        if (!integration) continue;
        std::string source(integration->source());
        bool replaced = false;
        for (auto& [existing, value] : bySource_) {
            if (existing == source) {
                // Only the value changes, so the place in the order stays: sources a, b, a end as
                // a, b, with the later integration under a.
                value = integration;
                replaced = true;
                break;
            }
        }
        if (!replaced) bySource_.emplace_back(std::move(source), integration);
    }
}

// The pointer does not own its object; it must not be used once the registry and other owners have
// let go of the integration.
const AgentIntegration* AgentRegistry::integration(std::string_view source) const {
    for (const auto& [existing, value] : bySource_)
        if (existing == source) return value.get();
    return nullptr;
}

const AgentIntegration* AgentRegistry::integration(AgentKind kind) const {
    for (const auto& entry : bySource_)
        if (entry.second->kind() == kind) return entry.second.get();
    return nullptr;
}

// The copies share ownership, so the integrations in the list stay alive even after the registry
// is gone.
std::vector<std::shared_ptr<const AgentIntegration>> AgentRegistry::all() const {
    std::vector<std::shared_ptr<const AgentIntegration>> integrations;
    integrations.reserve(bySource_.size());
    for (const auto& entry : bySource_) integrations.push_back(entry.second);
    return integrations;
}

AgentRegistry AgentRegistry::builtIn() {
    return AgentRegistry({std::make_shared<ClaudeCodeIntegration>(), std::make_shared<CodexIntegration>()});
}

std::vector<HookUpgrade::Outcome> HookUpgrade::run(
    const std::vector<std::pair<AgentKind, std::shared_ptr<const HookInstaller>>>& installers) {
    std::vector<Outcome> outcomes;
    outcomes.reserve(installers.size());
    for (const auto& [agent, installer] : installers) {
        try {
            // Thrown inside the try so that a missing installer is reported like any other
            // failure, keeping one outcome for each pair.
            if (!installer) throw std::runtime_error("no installer");
            // An empty `added` without a failure means that the upgrade ran and reported no new
            // events.
            outcomes.push_back(Outcome{agent, installer->upgrade(), std::nullopt});
        } catch (const std::exception& error) {
            outcomes.push_back(Outcome{agent, {}, std::string(error.what())});
        }
    }
    return outcomes;
}

}  // namespace corvane
