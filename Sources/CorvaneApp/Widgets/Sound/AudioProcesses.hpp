#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Audio/AudioDevices.hpp"

namespace corvane {

class InstalledApplications;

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
    // processes that own a managed window are `windowOwners`.
    static std::unique_ptr<RunningApplications> snapshot(const InstalledApplications& installed,
                                                         std::set<pid_t> windowOwners,
                                                         std::filesystem::path procRoot = "/proc");
};

// The parent process id in the text of /proc/<pid>/stat: the fourth field, counted after the last
// ")" so that a command name holding ") " reads right. None when unreadable or below 1.
std::optional<pid_t> parentInStat(const std::string& stat);

// Which running application owns a process that plays sound: the process itself when it is a
// regular application, else the nearest regular one among its ancestors (six at most, never the
// kernel or pid 1), else the one named by the stream's application id, else the first of any kind.
std::optional<RunningApp> ownerOfProcess(pid_t pid, const std::optional<std::string>& appId,
                                         RunningApplications& running);

}  // namespace corvane
