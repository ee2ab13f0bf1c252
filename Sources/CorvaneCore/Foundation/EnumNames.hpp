#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace corvane {

// The text values of an enumeration as one table, which both its toString and its parse… read, so
// that the two directions cannot drift apart when a case is added or renamed.
template <typename E, size_t N>
using EnumNames = std::array<std::pair<E, std::string_view>, N>;

// The text of `value`; nullopt for a value missing from the table (a number cast from damaged data).
template <typename E, size_t N>
constexpr std::optional<std::string_view> enumName(const EnumNames<E, N>& names, E value) {
    for (const auto& [each, name] : names)
        if (each == value) return name;
    return std::nullopt;
}

// The value whose text is exactly `text` (case-sensitive); nullopt for any other text.
template <typename E, size_t N>
constexpr std::optional<E> enumValue(const EnumNames<E, N>& names, std::string_view text) {
    for (const auto& [value, name] : names)
        if (name == text) return value;
    return std::nullopt;
}

}  // namespace corvane
