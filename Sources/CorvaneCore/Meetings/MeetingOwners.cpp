#include "Meetings/MeetingOwners.hpp"

#include <map>

#include "Meetings/NotesTextTrim.hpp"

namespace corvane {

namespace {

std::vector<std::string> ownerNames(std::string_view text) {
    std::vector<std::string> names;
    size_t begin = 0;
    while (begin <= text.size()) {
        auto end = text.find(',', begin);
        if (end == std::string_view::npos) end = text.size();
        auto name = notestext::trimmed(text.substr(begin, end - begin), false);
        if (!name.empty()) names.push_back(std::move(name));
        begin = end + 1;
    }
    return names;
}

}  // namespace

std::vector<size_t> MeetingOwners::order(const std::vector<std::optional<std::string>>& owners) {
    const auto youKey = notestext::folded(you);
    const auto everyoneKey = notestext::folded(everyone);
    std::vector<size_t> person, all, nobody;
    // Named groups in the order their first item appears.
    std::vector<std::vector<size_t>> named;
    std::map<std::string, size_t> groupOf;
    for (size_t i = 0; i < owners.size(); ++i) {
        const auto names = owners[i] ? ownerNames(*owners[i]) : std::vector<std::string>{};
        if (names.empty()) {
            nobody.push_back(i);
            continue;
        }
        bool mine = false;
        for (const auto& name : names)
            if (notestext::folded(name) == youKey) mine = true;
        if (mine) {
            person.push_back(i);
            continue;
        }
        const auto first = notestext::folded(names.front());
        if (first == everyoneKey) {
            all.push_back(i);
            continue;
        }
        auto [at, added] = groupOf.try_emplace(first, named.size());
        if (added) named.emplace_back();
        named[at->second].push_back(i);
    }
    std::vector<size_t> made = person;
    for (const auto& group : named) made.insert(made.end(), group.begin(), group.end());
    made.insert(made.end(), all.begin(), all.end());
    made.insert(made.end(), nobody.begin(), nobody.end());
    return made;
}

}  // namespace corvane
