#include "Wire/PermissionDecision.hpp"

#include "Foundation/JsonWriter.hpp"

#include <array>
#include <string>
#include <utility>

namespace corvane {

namespace {
constexpr std::array<std::pair<PermissionDecision, std::string_view>, 4> kDecisionNames{{
    {PermissionDecision::allowOnce, "allowOnce"},
    {PermissionDecision::deny, "deny"},
    {PermissionDecision::alwaysAllow, "alwaysAllow"},
    {PermissionDecision::deferred, "deferred"},
}};
}  // namespace

std::string_view toString(PermissionDecision decision) {
    for (const auto& [value, name] : kDecisionNames)
        if (value == decision) return name;
    return "deferred";
}

std::optional<PermissionDecision> parsePermissionDecision(std::string_view text) {
    for (const auto& [value, name] : kDecisionNames)
        if (name == text) return value;
    return std::nullopt;
}

nlohmann::json toJson(PermissionDecision decision) { return std::string(toString(decision)); }

PermissionDecision permissionDecisionFromJson(const nlohmann::json& value) {
    if (!value.is_string()) throw JsonTypeError("decision is not a string");
    auto decision = parsePermissionDecision(value.get<std::string>());
    if (!decision) throw JsonTypeError("unknown permission decision");
    return *decision;
}

}  // namespace corvane
