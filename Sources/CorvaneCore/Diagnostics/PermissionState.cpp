/*
 * Maps each permission state to its raw name and its English label through one table. toString()
 * and label() index it by the enum value, while parsePermissionState() searches it by raw name.
 */
#include "Diagnostics/PermissionState.hpp"

#include <array>
#include <cstddef>

#include "Text/MarkedText.hpp"

namespace corvane {

namespace {

struct Names {
    PermissionState state;
    std::string_view raw;
    std::string_view label;
};

// Rows must stand in the order of the enumerators, since a state's value is its index; a new state
// needs its row at the same position and a larger array size.
constexpr std::array<Names, 6> kNames{{
    {PermissionState::allowed, "allowed", l10n::marked("allowed")},
    {PermissionState::notAllowed, "notAllowed", l10n::marked("not allowed")},
    {PermissionState::notAsked, "notAsked", l10n::marked("not asked")},
    {PermissionState::restricted, "restricted", l10n::marked("restricted")},
    {PermissionState::asksOnFirstUse, "asksOnFirstUse", l10n::marked("asks on first use")},
    {PermissionState::notWorking, "notWorking", l10n::marked("on, but not working")},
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
