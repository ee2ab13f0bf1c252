/*
 * Maps agent kinds to text and back. One table serves both toString and parseAgentKind, so a name
 * written by the first is read by the second as the same kind, while two switches give the label
 * and the short mark.
 */
#include "Foundation/AgentKind.hpp"

#include "Foundation/EnumNames.hpp"

namespace corvane {

namespace {
constexpr EnumNames<AgentKind, 4> kAgentKindNames{{
    {AgentKind::claudeCode, "claude-code"},
    {AgentKind::codex, "codex"},
    {AgentKind::cursor, "cursor"},
    {AgentKind::unknown, "unknown"},
}};
}  // namespace

std::string_view toString(AgentKind kind) { return enumName(kAgentKindNames, kind).value_or("unknown"); }

std::optional<AgentKind> parseAgentKind(std::string_view text) { return enumValue(kAgentKindNames, text); }

std::string_view displayName(AgentKind kind) {
    switch (kind) {
        case AgentKind::claudeCode:
            return "Claude Code";
        case AgentKind::codex:
            return "Codex";
        case AgentKind::cursor:
            return "Cursor";
        case AgentKind::unknown:
            return "Agent";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; it gets the
    // same label as unknown.
    return "Agent";
}

std::string_view monogram(AgentKind kind) {
    switch (kind) {
        case AgentKind::claudeCode:
            return "CC";
        case AgentKind::codex:
            return "Cx";
        case AgentKind::cursor:
            return "Cu";
        case AgentKind::unknown:
            return "\u00B7\u00B7";
    }
    return "\u00B7\u00B7";
}

}  // namespace corvane
