/*
 * Builds directives from a person's decision, a policy rule or a set of answers, and carries them
 * to and from their wire JSON. One name table serves both directions, so toString and
 * parseHookDirectiveAction cannot drift apart, and toJson and fromJson rely on that pair. Unknown
 * input is refused with JsonTypeError when reading, while an unknown action value is written as
 * "defer".
 */
#include "Wire/HookDirective.hpp"

#include "Foundation/EnumNames.hpp"
#include "Foundation/Hashing.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Wire/PermissionDecision.hpp"

namespace corvane {

namespace {
// The wire strings; deferToAgent travels as "defer".
constexpr EnumNames<HookDirective::Action, 4> kActionNames{{
    {HookDirective::Action::allow, "allow"},
    {HookDirective::Action::deny, "deny"},
    {HookDirective::Action::ask, "ask"},
    {HookDirective::Action::deferToAgent, "defer"},
}};
}  // namespace

// A value outside the table falls back to "defer", which leaves the decision with the agent and
// grants nothing.
std::string_view toString(HookDirective::Action action) { return enumName(kActionNames, action).value_or("defer"); }

std::optional<HookDirective::Action> parseHookDirectiveAction(std::string_view text) {
    return enumValue(kActionNames, text);
}

// alwaysAllow and allowOnce give equal directives, so whoever needs the lasting part of the choice
// must take it from the decision before this call.
HookDirective HookDirective::from(PermissionDecision decision) {
    switch (decision) {
        case PermissionDecision::allowOnce:
        case PermissionDecision::alwaysAllow:
            return HookDirective{Action::allow};
        case PermissionDecision::deny:
            return HookDirective{Action::deny, "Denied from Corvane"};
        case PermissionDecision::deferred:
            return HookDirective{Action::deferToAgent};
    }
    // Reached only by a value that is none of the enumerators; it is deferred, neither allowed nor
    // denied.
    return HookDirective{Action::deferToAgent};
}

HookDirective HookDirective::approved(std::string_view rule) {
    return HookDirective{Action::allow, "Approved by Corvane policy rule " + std::string(rule)};
}

HookDirective HookDirective::denied(std::string_view rule) {
    return HookDirective{Action::deny, "Denied by Corvane policy rule " + std::string(rule) +
                                           ". The user's policy file is .corvane/policy.yaml."};
}

// With {"Colour?":"Red"} and reply "Red" this allows and carries the map. With an empty map and
// the same reply it denies, leaves answers absent, and the agent can still read "The user answered
// from Corvane: Red" in the reason.
HookDirective HookDirective::answered(const std::map<std::string, std::string>& answers, std::string_view reply) {
    std::string reason = "The user answered from Corvane: " + std::string(reply);
    if (answers.empty()) return HookDirective{Action::deny, std::move(reason)};
    return HookDirective{Action::allow, std::move(reason), answers};
}

nlohmann::json HookDirective::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["action"] = std::string(toString(action));
    if (reason) object["reason"] = *reason;
    // Tests presence, not content: an empty map is written as {} and so stays distinct from absent
    // answers.
    if (answers) {
        nlohmann::json map = nlohmann::json::object();
        for (const auto& [question, answer] : *answers) map[question] = answer;
        object["answers"] = std::move(map);
    }
    return object;
}

HookDirective HookDirective::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    HookDirective directive;
    auto actionText = json::requireString(value, "action");
    auto action = parseHookDirectiveAction(actionText);
    if (!action) throw JsonTypeError("unknown directive action \"" + actionText + "\"");
    directive.action = *action;
    directive.reason = json::optionalString(value, "reason");
    if (const auto* answers = json::optionalObject(value, "answers")) {
        std::map<std::string, std::string> map;
        for (auto it = answers->begin(); it != answers->end(); ++it) {
            // Checked before get, which would otherwise throw the JSON library's own exception
            // type instead of JsonTypeError. One bad answer rejects the whole directive.
            if (!it.value().is_string()) throw JsonTypeError("an answer is not a string");
            map[it.key()] = it.value().get<std::string>();
        }
        directive.answers = std::move(map);
    }
    return directive;
}

}  // namespace corvane

// Covers the same three fields that the defaulted operator== compares, so equal directives hash
// alike. Never add something here that equality ignores.
size_t std::hash<corvane::HookDirective>::operator()(const corvane::HookDirective& directive) const noexcept {
    return corvane::detail::hashAll(directive.action, directive.reason, directive.answers);
}
