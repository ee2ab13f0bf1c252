#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// To-dos grouped by who took them on: the person's first, then each named owner's in the order
// they first appear, then everyone's, then those nobody took on; each group keeps its order.
struct MeetingOwners {
    static constexpr std::string_view you = "You";
    static constexpr std::string_view everyone = "Everyone";

    // The positions of `owners` in group order. An owner text may name several people, separated
    // by commas; the person's group takes an item any of whose names is "You" (case and accents
    // aside), another named group takes it by its first name.
    static std::vector<size_t> order(const std::vector<std::optional<std::string>>& owners);

    template <typename Item>
    static std::vector<Item> ordered(const std::vector<Item>& items,
                                     const std::function<std::optional<std::string>(const Item&)>& owner) {
        std::vector<std::optional<std::string>> owners;
        owners.reserve(items.size());
        for (const auto& item : items) owners.push_back(owner(item));
        std::vector<Item> made;
        made.reserve(items.size());
        for (auto index : order(owners)) made.push_back(items[index]);
        return made;
    }
};

}  // namespace corvane
