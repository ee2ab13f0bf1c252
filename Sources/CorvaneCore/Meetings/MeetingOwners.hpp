#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The owners of to-dos as the notes page writes them: one or more names separated by commas, the
// person at this computer written "You", everybody "Everyone".
namespace corvane::MeetingOwners {

// The names of an owner text, split at commas, trimmed, empty ones dropped, in their order.
std::vector<std::string> names(std::string_view owner);
// The name a to-do is filed under: the first name that reads "You" (ignoring case and accents),
// else the first name; none when the text holds no name.
std::optional<std::string> lead(std::string_view owner);
// Every name but the lead one, in their order.
std::vector<std::string> others(std::string_view owner);
// Whether an owner text reads "Everyone", ignoring case and accents.
bool isEveryone(std::string_view owner);

// Items grouped by the lead name of their owner (none for no owner or no name): the person
// first, then other names in the order they first appear, then "Everyone", then the unowned.
// Lead names are keys as written, so two spellings make two groups.
template <typename Item, typename Owner>
std::vector<std::pair<std::optional<std::string>, std::vector<Item>>> grouped(const std::vector<Item>& items,
                                                                              Owner owner);

int rank(const std::optional<std::string>& lead);

template <typename Item, typename Owner>
std::vector<std::pair<std::optional<std::string>, std::vector<Item>>> grouped(const std::vector<Item>& items,
                                                                              Owner owner) {
    std::vector<std::pair<std::optional<std::string>, std::vector<Item>>> groups;
    for (const auto& item : items) {
        const std::optional<std::string> text = owner(item);
        const std::optional<std::string> key = text ? lead(*text) : std::nullopt;
        auto found = groups.begin();
        while (found != groups.end() && found->first != key) ++found;
        if (found == groups.end()) {
            groups.push_back({key, {item}});
        } else {
            found->second.push_back(item);
        }
    }
    // Stable: within one rank the groups keep the order their leads first appeared in.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
    return groups;
}

}  // namespace corvane::MeetingOwners
