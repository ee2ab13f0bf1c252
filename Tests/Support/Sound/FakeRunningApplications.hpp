#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"

namespace corvane::test {

// The person's processes as a test draws them: the applications among them and, where a test
// follows a process tree, each process's parent (none unless set). Counts the parent reads and
// the sweeps of every process.
class FakeRunningApplications final : public RunningApplications {
public:
    FakeRunningApplications() = default;
    explicit FakeRunningApplications(std::map<pid_t, RunningApp> apps) : apps(std::move(apps)) {}

    std::optional<RunningApp> ofProcess(pid_t pid) override;
    std::vector<RunningApp> all() override;
    std::optional<pid_t> parentOf(pid_t pid) override;
    std::optional<RunningApp> installedWithId(const std::string& id) override;
    std::optional<RunningApp> installedNamed(const std::string& name) override;

    // A process under `parent`; an application of its own when `id` is not empty.
    void add(pid_t pid, pid_t parent, const std::string& id, bool regular);

    std::map<pid_t, RunningApp> apps;
    std::map<pid_t, pid_t> parents;
    // The installed entries, by id (their pid unused); a name matches an entry's id or name exactly.
    std::map<std::string, RunningApp> entries;
    int parentReads = 0;
    // The calls of all(), shared by the copies a test hands out as snapshots.
    std::shared_ptr<int> sweeps = std::make_shared<int>(0);
};

}  // namespace corvane::test
