#pragma once

#include "Integrations/AgentIntegration.hpp"

namespace corvane {

// Codex: the same hook JSON, but its hooks never hold the agent and nothing is written back.
class CodexIntegration final : public AgentIntegration {
public:
    using AgentIntegration::directiveOutput;

    AgentKind kind() const override { return AgentKind::codex; }
    std::string_view source() const override;
    bool isBlocking(const std::optional<std::string>&) const override { return false; }
    // The shared decoder with permission gating off: a tool use becomes a question to answer in
    // the terminal.
    std::vector<AgentEvent> decodeEvents(std::string_view payload, const HookContext& context) const override;
    std::optional<std::string> directiveOutput(const HookDirective&, const std::optional<std::string>&,
                                               std::string_view) const override {
        return std::nullopt;
    }
    bool matchesProcess(std::string_view command) const override;
    // A CodexHookInstaller over ~/.codex/config.toml.
    std::shared_ptr<HookInstaller> installer() const override;
};

}  // namespace corvane
