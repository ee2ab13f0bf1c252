#pragma once

#include "Integrations/AgentIntegration.hpp"

namespace corvane {

// Claude Code: its hooks can hold a tool use until the person answers.
class ClaudeCodeIntegration final : public AgentIntegration {
public:
    using AgentIntegration::directiveOutput;

    AgentKind kind() const override { return AgentKind::claudeCode; }
    std::string_view source() const override;
    // "PreToolUse" and "PermissionRequest".
    bool isBlocking(const std::optional<std::string>& eventName) const override;
    // The shared decoder with permission gating on.
    std::vector<AgentEvent> decodeEvents(std::string_view payload, const HookContext& context) const override;
    // Claude Code's reply JSON (see ClaudeCodeHooks).
    std::optional<std::string> directiveOutput(const HookDirective& directive,
                                               const std::optional<std::string>& eventName,
                                               std::string_view payload) const override;
    bool matchesProcess(std::string_view command) const override;
    // A ClaudeHookInstaller over ~/.claude/settings.json.
    std::shared_ptr<HookInstaller> installer() const override;
};

}  // namespace corvane
