#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The agent that a session belongs to.
enum class AgentKind { claudeCode, codex, cursor, unknown };

inline constexpr std::array<AgentKind, 4> kAllAgentKinds{AgentKind::claudeCode, AgentKind::codex, AgentKind::cursor,
                                                         AgentKind::unknown};

// "claude-code", "codex", "cursor", "unknown".
std::string_view toString(AgentKind kind);
// Any other text gives no kind.
std::optional<AgentKind> parseAgentKind(std::string_view text);
// Not localized: "Claude Code", "Codex", "Cursor", "Agent".
std::string_view displayName(AgentKind kind);
// "CC", "Cx", "Cu", and two middle dots for unknown.
std::string_view monogram(AgentKind kind);

}  // namespace corvane
