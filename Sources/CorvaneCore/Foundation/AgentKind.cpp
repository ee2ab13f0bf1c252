#include "Foundation/AgentKind.hpp"

namespace corvane {

std::string_view toString(AgentKind kind) {
    switch (kind) {
        case AgentKind::claudeCode: return "claude-code";
        case AgentKind::codex: return "codex";
        case AgentKind::cursor: return "cursor";
        case AgentKind::unknown: return "unknown";
    }
    return "unknown";
}

std::optional<AgentKind> parseAgentKind(std::string_view text) {
    for (auto kind : kAllAgentKinds)
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

std::string_view displayName(AgentKind kind) {
    switch (kind) {
        case AgentKind::claudeCode: return "Claude Code";
        case AgentKind::codex: return "Codex";
        case AgentKind::cursor: return "Cursor";
        case AgentKind::unknown: return "Agent";
    }
    return "Agent";
}

std::string_view monogram(AgentKind kind) {
    switch (kind) {
        case AgentKind::claudeCode: return "CC";
        case AgentKind::codex: return "Cx";
        case AgentKind::cursor: return "Cu";
        case AgentKind::unknown: return "\u00B7\u00B7";
    }
    return "\u00B7\u00B7";
}

}  // namespace corvane
