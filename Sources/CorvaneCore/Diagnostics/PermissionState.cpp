#include "Diagnostics/PermissionState.hpp"

#include <array>
#include <cstddef>

namespace corvane {

namespace {

struct Names {
    PermissionState state;
    std::string_view raw;
    std::string_view label;
};

constexpr std::array<Names, 6> kNames{{
    {PermissionState::allowed, "allowed", "allowed"},
    {PermissionState::notAllowed, "notAllowed", "not allowed"},
    {PermissionState::notAsked, "notAsked", "not asked"},
    {PermissionState::restricted, "restricted", "restricted"},
    {PermissionState::asksOnFirstUse, "asksOnFirstUse", "asks on first use"},
    {PermissionState::notWorking, "notWorking", "on, but not working"},
}};

}  // namespace

std::string_view toString(PermissionState state) { return kNames[static_cast<std::size_t>(state)].raw; }

std::optional<PermissionState> parsePermissionState(std::string_view text) {
    for (const auto& names : kNames)
        if (names.raw == text) return names.state;
    return std::nullopt;
}

std::string_view label(PermissionState state) { return kNames[static_cast<std::size_t>(state)].label; }

}  // namespace corvane
