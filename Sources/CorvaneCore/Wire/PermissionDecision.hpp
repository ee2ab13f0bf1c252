#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace corvane {

// The person's answer to a permission request.
enum class PermissionDecision { allowOnce, deny, alwaysAllow, deferred };

// "allowOnce", "deny", "alwaysAllow", "deferred".
std::string_view toString(PermissionDecision decision);
// Exact text values only (case-sensitive).
std::optional<PermissionDecision> parsePermissionDecision(std::string_view text);
nlohmann::json toJson(PermissionDecision decision);
// Throws JsonTypeError unless `value` is one of the four text values.
PermissionDecision permissionDecisionFromJson(const nlohmann::json& value);

}  // namespace corvane
