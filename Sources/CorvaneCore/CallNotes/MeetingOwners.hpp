#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The owners of to-dos as the notes page writes them: one or more names separated by commas, the
// person at this computer written "You", everybody "Everyone". Items are filed by their lead
// owner: the person first, then named people, then everyone, then the items nobody owns.
namespace corvane::MeetingOwners {

// The names of an owner text: cut at commas, spaces and tabs trimmed (line breaks kept), empty
// ones dropped, in their order. No text gives no names.
std::vector<std::string> split(const std::optional<std::string>& owner);
// Whether one name reads "You" / "Everyone", ignoring case and accents; the whole name counts,
// untrimmed, so a name with a line break before "You" is not the person.
bool isYou(std::string_view name);
bool isEveryone(std::string_view name);
// The name a to-do is filed under: the first name that reads "You", else the first name; none
// when the text holds no name.
std::optional<std::string> lead(const std::optional<std::string>& owner);
// Every name that is not, as exact text, the lead one, in their order.
std::vector<std::string> others(const std::optional<std::string>& owner);

// 0 for the person, 1 for a named person, 2 for everyone, 3 for no lead.
int rank(const std::optional<std::string>& lead);

template <typename Item>
struct Group {
    std::optional<std::string> owner;  // the lead as written; none for the items nobody owns
    std::vector<Item> items;           // in input order
};

// The items grouped by lead owner, groups in rank order and, within one rank, in the order their
// leads first appear. Leads are keys as written, so "You" and "you" make two groups. `owner` is
// called once per item, in order, during the call only.
template <typename Item, typename Owner>
std::vector<Group<Item>> grouped(const std::vector<Item>& items, Owner owner) {
    std::vector<Group<Item>> groups;
    for (const auto& item : items) {
        const std::optional<std::string> key = lead(owner(item));
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.owner == key; });
        if (found == groups.end())
            groups.push_back({key, {item}});
        else
            found->items.push_back(item);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return rank(a.owner) < rank(b.owner); });
    return groups;
}

// The same items, group after group.
template <typename Item, typename Owner>
std::vector<Item> ordered(const std::vector<Item>& items, Owner owner) {
    std::vector<Item> out;
    out.reserve(items.size());
    for (auto& group : grouped(items, owner)) out.insert(out.end(), group.items.begin(), group.items.end());
    return out;
}

}  // namespace corvane::MeetingOwners
