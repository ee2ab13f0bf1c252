#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Wire/HookDirective.hpp"

namespace corvane {

// What Claude Code's hook tool needs on every call, without the decoder (and so without ICU): the
// events on which it waits for a directive, the reply Claude Code reads on standard output, and
// how to recognise Claude Code's process. ClaudeCodeIntegration answers with these.
class ClaudeCodeHooks final {
public:
    static constexpr std::string_view source = "claude-code";
    static constexpr std::string_view programName = "claude";

    // True exactly for "PreToolUse" and "PermissionRequest" (case-sensitive).
    static bool isBlocking(const std::optional<std::string>& eventName);

    // The reply bytes for a directive on a hook call (compact JSON, keys sorted at every level,
    // "/" not escaped, no final newline), or nullopt when Claude Code is to go on with its own
    // permission flow. `payload` is the hook call's JSON as it came on standard input.
    static std::optional<std::string> directiveOutput(const HookDirective& directive,
                                                      const std::optional<std::string>& eventName,
                                                      std::string_view payload);

    // The PreToolUse reply that answers the ask-the-user tool: the call's "tool_input" with its
    // "answers" set. nullopt when the answers are empty or the call's JSON has no "tool_input"
    // object with a "questions" array.
    static std::optional<std::string> answersReply(const std::map<std::string, std::string>& answers,
                                                   std::string_view payload);

    // "claude", or a script runtime running "claude".
    static bool matchesProcess(std::string_view command);

    ClaudeCodeHooks() = delete;
};

// Codex's hooks never hold the agent: nothing blocks and nothing is written back.
class CodexHooks final {
public:
    static constexpr std::string_view source = "codex";
    static constexpr std::string_view programName = "codex";
    static constexpr std::string_view programPrefix = "codex-";

    static bool isBlocking(const std::optional<std::string>&) { return false; }
    static std::optional<std::string> directiveOutput(const HookDirective&, const std::optional<std::string>&,
                                                      std::string_view) {
        return std::nullopt;
    }
    // "codex" or any "codex-…" program; after a script runtime only "codex" itself.
    static bool matchesProcess(std::string_view command);

    CodexHooks() = delete;
};

}  // namespace corvane
