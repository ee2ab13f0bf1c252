#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Audio/AudioDevices.hpp"

namespace corvane {

class InstalledApplications;
struct ProcessApplication;

// What each of the person's processes runs, kept from one pass to the next: a process is read in
// full (its program, sandbox, environment) when first seen, and again only when its start time or
// its program changes (its pid taken by a newer process, or an exec). A pass that asks for every
// process then reads one short file and one link of each, not five. Safe to share between threads.
class KnownProcesses {
public:
    KnownProcesses();
    ~KnownProcesses();
    KnownProcesses(const KnownProcesses&) = delete;
    KnownProcesses& operator=(const KnownProcesses&) = delete;

    // How many times a process was read in full, and how many are remembered now.
    size_t fullReads() const;
    size_t size() const;

private:
    friend class KnownProcessesAccess;
    struct Entry;
    mutable std::mutex mutex_;
    const InstalledApplications* installed_ = nullptr;
    std::map<pid_t, Entry> entries_;
    size_t fullReads_ = 0;
};

// An application of the person's, as one of its processes shows it: its id (the desktop-entry id,
// else the program's name), the name and icon of its entry, and whether it is an application the
// person works with (it owns a managed window, or its entry is shown in menus).
struct RunningApp {
    pid_t pid = 0;
    std::string id;
    std::string name;
    std::string icon;
    bool regular = false;
    bool operator==(const RunningApp&) const = default;
};

// The running applications at one moment, read as they are asked for and kept for the pass.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;
    // The application of this process, when it is one of the person's.
    virtual std::optional<RunningApp> ofProcess(pid_t pid) = 0;
    // Every running application (for the owners named by an id).
    virtual std::vector<RunningApp> all() = 0;
    // The parent of a process; none when unreadable or below 1.
    virtual std::optional<pid_t> parentOf(pid_t pid) = 0;
    // The installed application with this desktop-entry id, as a row would name it (no process).
    virtual std::optional<RunningApp> installedWithId(const std::string& id) {
        (void)id;
        return std::nullopt;
    }
    // The installed application whose entry id or Name is `name`, case aside (no process).
    virtual std::optional<RunningApp> installedNamed(const std::string& name) {
        (void)name;
        return std::nullopt;
    }

    // The person's processes under `procRoot`, named through the installed applications; the
    // processes that own a managed window are `windowOwners`. With `known`, what its earlier
    // passes read of a process still running the same program is taken from there.
    static std::unique_ptr<RunningApplications> snapshot(const InstalledApplications& installed,
                                                         std::set<pid_t> windowOwners,
                                                         std::filesystem::path procRoot = "/proc",
                                                         std::shared_ptr<KnownProcesses> known = nullptr);
};

// The parent process id in the text of /proc/<pid>/stat: the fourth field, counted after the last
// ")" so that a command name holding ") " reads right. None when unreadable or below 1.
std::optional<pid_t> parentInStat(const std::string& stat);

// The start time in the text of /proc/<pid>/stat (the 22nd field, in clock ticks after boot),
// which tells a process from a later one given the same pid. None when unreadable.
std::optional<unsigned long long> startTimeInStat(const std::string& stat);

// Which running application owns a process that plays sound: the process itself when it is a
// regular application, else the nearest regular one among its ancestors (six at most, never the
// kernel or pid 1), else the one named by the stream's application id, else the first of any kind.
std::optional<RunningApp> ownerOfProcess(pid_t pid, const std::optional<std::string>& appId,
                                         RunningApplications& running);

}  // namespace corvane
