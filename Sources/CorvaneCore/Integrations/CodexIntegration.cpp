/*
 * Binds Codex to the shared hook decoder, its wire constants and its installer, keeping no state
 * of its own.
 */
#include "Integrations/CodexIntegration.hpp"

#include "Integrations/ClaudeStyleHookDecoder.hpp"
#include "Integrations/CodexHookInstaller.hpp"
#include "Wire/ClaudeCodeHooks.hpp"

namespace corvane {

std::string_view CodexIntegration::source() const { return CodexHooks::source; }

std::vector<AgentEvent> CodexIntegration::decodeEvents(std::string_view payload, const HookContext& context) const {
    // False matches isBlocking and directiveOutput: no answer is ever written back, so no event
    // may wait for one.
    return ClaudeStyleHookDecoder::decode(payload, context, AgentKind::codex, false);
}

bool CodexIntegration::matchesProcess(std::string_view command) const { return CodexHooks::matchesProcess(command); }

// Each call builds a new installer, so changing one's configURL leaves the others alone.
std::shared_ptr<HookInstaller> CodexIntegration::installer() const { return std::make_shared<CodexHookInstaller>(); }

}  // namespace corvane
