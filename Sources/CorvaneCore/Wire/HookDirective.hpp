#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

enum class PermissionDecision;  // the person's answer to a gate (Wire/PermissionDecision.hpp)

// The application's answer to a hook call that waits: allow, deny, ask, or hand the decision back
// to the agent, with an optional reason for the agent and the person's answers to its questions.
// It travels inside a `directive` envelope; the agent's integration turns it into the agent's reply.
struct HookDirective {
    enum class Action { allow, deny, ask, deferToAgent };

    Action action = Action::deferToAgent;
    std::optional<std::string> reason;
    std::optional<std::map<std::string, std::string>> answers;  // question text → chosen answer

    HookDirective() = default;
    HookDirective(Action action, std::optional<std::string> reason = std::nullopt,
                  std::optional<std::map<std::string, std::string>> answers = std::nullopt)
        : action(action), reason(std::move(reason)), answers(std::move(answers)) {}

    bool operator==(const HookDirective&) const = default;

    // The longest time a hook tool that waits for a directive keeps its connection open: one day.
    // The application hands an unanswered gate back a minute before this.
    static constexpr double blockingWait = 86400;

    // allowOnce and alwaysAllow → allow; deny → deny "Denied from Corvane"; deferred → defer.
    static HookDirective from(PermissionDecision decision);
    // allow, "Approved by Corvane policy rule <rule>".
    static HookDirective approved(std::string_view rule);
    // deny, "Denied by Corvane policy rule <rule>. The user's policy file is .corvane/policy.yaml."
    static HookDirective denied(std::string_view rule);
    // allow with the answers and "The user answered from Corvane: <reply>"; with no answers a deny
    // carrying only that reason.
    static HookDirective answered(const std::map<std::string, std::string>& answers, std::string_view reply);

    // {"action":…, "reason":…, "answers":{…}}; absent fields are left out.
    nlohmann::json toJson() const;
    // "action" is required and must be one of the four wire strings; "reason" and "answers" may be
    // missing or null; every answer must be a string. Throws JsonTypeError otherwise.
    static HookDirective fromJson(const nlohmann::json& value);
};

// The wire strings: "allow", "deny", "ask", and "defer" for deferToAgent.
std::string_view toString(HookDirective::Action action);
// Exactly the four wire strings; anything else (the case name "deferToAgent" included) gives nullopt.
std::optional<HookDirective::Action> parseHookDirectiveAction(std::string_view text);

}  // namespace corvane

template <>
struct std::hash<corvane::HookDirective> {
    size_t operator()(const corvane::HookDirective& directive) const noexcept;
};
