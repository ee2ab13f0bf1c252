/*
 * Maps permission decisions to and from their wire strings through a single table, strictly when
 * reading and with a fallback when writing.
 */
#include "Wire/PermissionDecision.hpp"

#include <string>

#include "Foundation/EnumNames.hpp"
#include "Foundation/JsonWriter.hpp"

namespace corvane {

namespace {
constexpr EnumNames<PermissionDecision, 4> kDecisionNames{{
    {PermissionDecision::allowOnce, "allowOnce"},
    {PermissionDecision::deny, "deny"},
    {PermissionDecision::alwaysAllow, "alwaysAllow"},
    {PermissionDecision::deferred, "deferred"},
}};
}  // namespace

// A value missing from the table is written as "deferred", so it can never read as a permission.
std::string_view toString(PermissionDecision decision) {
    return enumName(kDecisionNames, decision).value_or("deferred");
}

std::optional<PermissionDecision> parsePermissionDecision(std::string_view text) {
    return enumValue(kDecisionNames, text);
}

nlohmann::json toJson(PermissionDecision decision) { return std::string(toString(decision)); }

PermissionDecision permissionDecisionFromJson(const nlohmann::json& value) {
    // Checking the type first keeps the failure a JsonTypeError; get on a non-string would throw
    // the library's own exception.
    if (!value.is_string()) throw JsonTypeError("decision is not a string");
    auto decision = parsePermissionDecision(value.get<std::string>());
    if (!decision) throw JsonTypeError("unknown permission decision");
    return *decision;
}

}  // namespace corvane
