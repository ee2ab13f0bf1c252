/*
 * Answers process and application lookups from maps the test fills, directly or through add(), and
 * gives nullopt for an unknown key.
 */
#include "Support/Sound/FakeRunningApplications.hpp"

namespace corvane::test {

std::optional<RunningApp> FakeRunningApplications::ofProcess(pid_t pid) {
    auto found = apps.find(pid);
    if (found == apps.end()) return std::nullopt;
    return found->second;
}

std::vector<RunningApp> FakeRunningApplications::all() {
    // Counted through the shared pointer, so sweeps made on a copy show in the original;
    // parentReads is separate in each copy.
    ++*sweeps;
    std::vector<RunningApp> list;
    for (const auto& [pid, app] : apps) list.push_back(app);
    return list;
}

std::optional<pid_t> FakeRunningApplications::parentOf(pid_t pid) {
    ++parentReads;
    auto found = parents.find(pid);
    if (found == parents.end()) return std::nullopt;
    return found->second;
}

std::optional<RunningApp> FakeRunningApplications::installedWithId(const std::string& id) {
    auto found = entries.find(id);
    if (found == entries.end()) return std::nullopt;
    return found->second;
}

std::optional<RunningApp> FakeRunningApplications::installedNamed(const std::string& name) {
    // Entries are tried in id order, so the first match by either id or name wins.
    for (const auto& [id, entry] : entries)
        if (id == name || entry.name == name) return entry;
    return std::nullopt;
}

void FakeRunningApplications::add(pid_t pid, pid_t parent, const std::string& id, bool regular) {
    parents[pid] = parent;
    // With an empty id only the parent link is recorded, and ofProcess() finds no application.
    if (!id.empty()) apps[pid] = RunningApp{pid, id, id, "", regular};
}

}  // namespace corvane::test
