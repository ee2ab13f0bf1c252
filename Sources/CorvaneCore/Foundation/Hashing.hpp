#pragma once

// Member-wise hashing for value types (used by their std::hash specialisations).

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane::detail {

inline void hashMix(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// Declared together so that each overload sees the others (an optional list, a list of optionals).
template <typename T>
void hashInto(size_t& seed, const T& value);
inline void hashInto(size_t& seed, const Date& date);
template <typename T>
void hashInto(size_t& seed, const std::optional<T>& value);
template <typename T>
void hashInto(size_t& seed, const std::vector<T>& values);
template <typename K, typename V>
void hashInto(size_t& seed, const std::map<K, V>& entries);

template <typename T>
void hashInto(size_t& seed, const T& value) {
    hashMix(seed, std::hash<T>{}(value));
}

inline void hashInto(size_t& seed, const Date& date) { hashMix(seed, std::hash<double>{}(date.secondsSince1970)); }

template <typename T>
void hashInto(size_t& seed, const std::optional<T>& value) {
    hashMix(seed, value.has_value() ? 1 : 0);
    if (value) hashInto(seed, *value);
}

template <typename T>
void hashInto(size_t& seed, const std::vector<T>& values) {
    hashMix(seed, values.size());
    for (const auto& value : values) hashInto(seed, value);
}

template <typename K, typename V>
void hashInto(size_t& seed, const std::map<K, V>& entries) {
    hashMix(seed, entries.size());
    for (const auto& [key, value] : entries) {
        hashInto(seed, key);
        hashInto(seed, value);
    }
}

template <typename... Ts>
size_t hashAll(const Ts&... values) {
    size_t seed = 0;
    (hashInto(seed, values), ...);
    return seed;
}

}  // namespace corvane::detail
