/*
 * Connects one agent to the rest of the program by forwarding each question: ClaudeCodeHooks knows
 * the source name, blocking events, replies and process match, ClaudeStyleHookDecoder turns
 * payloads into events, and ClaudeHookInstaller edits the settings. No state is kept between
 * calls.
 */
#include "Integrations/ClaudeCodeIntegration.hpp"

#include "Integrations/ClaudeHookInstaller.hpp"
#include "Integrations/ClaudeStyleHookDecoder.hpp"
#include "Wire/ClaudeCodeHooks.hpp"

namespace corvane {

std::string_view ClaudeCodeIntegration::source() const { return ClaudeCodeHooks::source; }

bool ClaudeCodeIntegration::isBlocking(const std::optional<std::string>& eventName) const {
    return ClaudeCodeHooks::isBlocking(eventName);
}

std::vector<AgentEvent> ClaudeCodeIntegration::decodeEvents(std::string_view payload,
                                                            const HookContext& context) const {
    // The last argument turns a PreToolUse call outside the non-gating modes into
    // PermissionRequested, ExitPlanMode excepted; with false it would become a QuestionAsked that
    // points to the terminal.
    return ClaudeStyleHookDecoder::decode(payload, context, AgentKind::claudeCode, true);
}

std::optional<std::string> ClaudeCodeIntegration::directiveOutput(const HookDirective& directive,
                                                                  const std::optional<std::string>& eventName,
                                                                  std::string_view payload) const {
    return ClaudeCodeHooks::directiveOutput(directive, eventName, payload);
}

bool ClaudeCodeIntegration::matchesProcess(std::string_view command) const {
    return ClaudeCodeHooks::matchesProcess(command);
}

std::shared_ptr<HookInstaller> ClaudeCodeIntegration::installer() const {
    return std::make_shared<ClaudeHookInstaller>();
}

}  // namespace corvane
