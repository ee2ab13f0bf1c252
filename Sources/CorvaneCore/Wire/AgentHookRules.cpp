/*
 * Ties each agent's source text to the functions that answer for it. Each rule set is a
 * function-local static, built on first use and shared by later callers, so the references and
 * pointers handed out stay valid and must not be freed.
 */
#include "Wire/AgentHookRules.hpp"

#include "Wire/ClaudeCodeHooks.hpp"

namespace corvane {

const AgentHookRules& AgentHookRules::claudeCode() {
    static const AgentHookRules rules{AgentKind::claudeCode, ClaudeCodeHooks::source, &ClaudeCodeHooks::isBlocking,
                                      &ClaudeCodeHooks::directiveOutput, &ClaudeCodeHooks::matchesProcess};
    return rules;
}

const AgentHookRules& AgentHookRules::codex() {
    static const AgentHookRules rules{AgentKind::codex, CodexHooks::source, &CodexHooks::isBlocking,
                                      &CodexHooks::directiveOutput, &CodexHooks::matchesProcess};
    return rules;
}

const AgentHookRules* AgentHookRules::forSource(std::string_view source) {
    if (source == ClaudeCodeHooks::source) return &claudeCode();
    if (source == CodexHooks::source) return &codex();
    return nullptr;
}

}  // namespace corvane
