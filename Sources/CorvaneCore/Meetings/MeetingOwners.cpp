/*
 * Takes apart the comma-separated owner text of a to-do and decides whom it is filed under. The
 * other functions build on the split in names: lead picks one name, others returns what remains,
 * and rank turns a lead into the sort position that grouped uses.
 */
#include "Meetings/MeetingOwners.hpp"

#include "Text/Text.hpp"

namespace corvane::MeetingOwners {

namespace {

bool reads(std::string_view name, std::string_view word) { return text::folded(name) == text::folded(word); }

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::vector<std::string> names(std::string_view owner) {
    std::vector<std::string> out;
    size_t start = 0;
    // The bound includes the size so that a text ending in a comma still gets its last, empty
    // piece, which is then dropped. "Ana, , You," gives "Ana" and "You".
    while (start <= owner.size()) {
        const auto comma = owner.find(',', start);
        const auto piece = owner.substr(start, comma == std::string_view::npos ? owner.npos : comma - start);
        if (auto name = trimmed(piece); !name.empty()) out.push_back(std::move(name));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

std::optional<std::string> lead(std::string_view owner) {
    const auto all = names(owner);
    if (all.empty()) return std::nullopt;
    // The name is returned as written: "Ana, you" leads with "you".
    for (const auto& name : all)
        if (reads(name, "You")) return name;
    return all.front();
}

std::vector<std::string> others(std::string_view owner) {
    auto all = names(owner);
    // Past this point there are at least two names, so lead is sure to hold a value.
    if (all.size() <= 1) return {};
    const auto first = lead(owner);
    for (auto it = all.begin(); it != all.end(); ++it)
        if (*it == *first) {
            // Only the first match is removed, so "You, Ana, You" leaves "Ana" and "You".
            all.erase(it);
            break;
        }
    return all;
}

bool isEveryone(std::string_view owner) { return reads(trimmed(owner), "Everyone"); }

// Lower sorts first: the person, named others, everyone, then no lead.
int rank(const std::optional<std::string>& lead) {
    if (!lead) return 3;
    if (reads(*lead, "You")) return 0;
    if (reads(*lead, "Everyone")) return 2;
    return 1;
}

}  // namespace corvane::MeetingOwners
