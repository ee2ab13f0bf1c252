/*
 * Cuts an owner text into trimmed names and picks the one a to-do is filed under. Both lead and
 * others go through split, so they work on the same names in the same order, and rank turns a lead
 * into its place in the sort order.
 */
#include "CallNotes/MeetingOwners.hpp"

#include "Text/Text.hpp"

namespace corvane::MeetingOwners {

namespace {

bool reads(std::string_view name, std::string_view word) { return text::folded(name) == text::folded(word); }

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> split(const std::optional<std::string>& owner) {
    std::vector<std::string> out;
    const std::string_view text = owner ? std::string_view(*owner) : std::string_view();
    size_t start = 0;
    while (start <= text.size()) {
        // Clamping npos to the size ends the loop after the last name: npos + 1 would wrap to 0
        // and start the scan over.
        const auto comma = std::min(text.find(',', start), text.size());
        if (const auto name = trimmedSpacesAndTabs(text.substr(start, comma - start)); !name.empty())
            out.emplace_back(name);
        start = comma + 1;
    }
    return out;
}

bool isYou(std::string_view name) { return reads(name, "You"); }
bool isEveryone(std::string_view name) { return reads(name, "Everyone"); }

std::optional<std::string> lead(const std::optional<std::string>& owner) {
    const auto all = split(owner);
    if (all.empty()) return std::nullopt;
    for (const auto& name : all)
        if (isYou(name)) return name;
    return all.front();
}

std::vector<std::string> others(const std::optional<std::string>& owner) {
    const auto first = lead(owner);
    if (!first) return {};
    std::vector<std::string> out;
    // Drops each exact copy of the lead: "Ann, Bob, Ann" leaves "Bob", while "You, you" leaves
    // "you".
    for (auto& name : split(owner))
        if (name != *first) out.push_back(std::move(name));
    return out;
}

int rank(const std::optional<std::string>& lead) {
    if (!lead) return 3;
    if (isYou(*lead)) return 0;
    if (isEveryone(*lead)) return 2;
    return 1;
}

}  // namespace corvane::MeetingOwners
