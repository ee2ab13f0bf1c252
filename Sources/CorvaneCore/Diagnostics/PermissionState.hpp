#pragma once

#include <optional>
#include <string_view>

namespace corvane {

// The state of one privacy permission, shared by the Permissions page, setup, the support report
// and its health card. `notWorking` is a permission that is on yet does not reach this copy of the
// program.
enum class PermissionState { allowed, notAllowed, notAsked, restricted, asksOnFirstUse, notWorking };

std::string_view toString(PermissionState state);  // the raw value ("notAllowed")
std::optional<PermissionState> parsePermissionState(std::string_view text);
// The plain-English label of the support report: "allowed", "not allowed", "not asked",
// "restricted", "asks on first use", "on, but not working".
std::string_view label(PermissionState state);

}  // namespace corvane
