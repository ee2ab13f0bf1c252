#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Foundation/AgentKind.hpp"
#include "Wire/HookDirective.hpp"

namespace corvane {

// The part of an agent integration that corvane-hook runs on every hook call: whether the event
// blocks, the reply to print for a directive, and the process match. It lives below the
// integrations (no decoder, no ICU, no {fmt}) so the hook tool can be linked statically; the
// integrations of AgentRegistry give the same answers.
struct AgentHookRules {
    AgentKind kind;
    std::string_view source;
    bool (*isBlocking)(const std::optional<std::string>& eventName);
    std::optional<std::string> (*directiveOutput)(const HookDirective& directive,
                                                  const std::optional<std::string>& eventName,
                                                  std::string_view payload);
    bool (*matchesProcess)(std::string_view command);

    // The rules of the agent with this source ("claude-code", "codex"; exact, case-sensitive), or
    // nullptr for any other source.
    static const AgentHookRules* forSource(std::string_view source);
    static const AgentHookRules& claudeCode();
    static const AgentHookRules& codex();
};

}  // namespace corvane
