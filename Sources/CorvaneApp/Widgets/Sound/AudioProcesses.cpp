#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>
#include <utility>

#include "Audio/AppMix.hpp"
#include "Platform/Applications/ProcessApplication.hpp"
#include "Text/Text.hpp"

namespace corvane {

std::optional<pid_t> parentInStat(const std::string& stat) {
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long parent = 0;
    if (!(fields >> state >> parent) || parent < 1) return std::nullopt;
    return static_cast<pid_t>(parent);
}

std::optional<unsigned long long> startTimeInStat(const std::string& stat) {
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The state is the third field; the start time the twenty-second.
    for (int index = 3; index < 22; ++index)
        if (!(fields >> field)) return std::nullopt;
    unsigned long long start = 0;
    if (!(fields >> start)) return std::nullopt;
    return start;
}

struct KnownProcesses::Entry {
    unsigned long long startTime = 0;
    std::string program;  // the exe link as it read
    std::optional<ProcessApplication> application;
};

KnownProcesses::KnownProcesses() = default;
KnownProcesses::~KnownProcesses() = default;

size_t KnownProcesses::fullReads() const {
    const std::lock_guard lock(mutex_);
    return fullReads_;
}

size_t KnownProcesses::size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

class KnownProcessesAccess {
public:
    // The exe link as it reads, or why it does not (a kernel thread has none, a zombie has lost
    // it): either way the same text until the process runs another program. One call, where the
    // library's read_symlink asks for the link's size first.
    static std::string programLink(const std::filesystem::path& link) {
        std::array<char, PATH_MAX> text{};
        const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
        if (length < 0) return std::string(1, '\0') + std::to_string(errno);
        return std::string(text.data(), size_t(length));
    }

    static std::optional<ProcessApplication> application(KnownProcesses& known, pid_t pid,
                                                         const InstalledApplications& installed,
                                                         const std::filesystem::path& procRoot) {
        const std::filesystem::path folder = procRoot / std::to_string(pid);
        // What tells this process from a later one with its pid, and from itself before an exec.
        // Read before the rest, so that a change in between shows as a mismatch on the next pass.
        std::ifstream file(folder / "stat");
        std::string stat;
        std::getline(file, stat);
        const std::optional<unsigned long long> start = startTimeInStat(stat);
        const std::string program = programLink(folder / "exe");
        const bool keepable = start.has_value();
        {
            const std::lock_guard lock(known.mutex_);
            // Entries name installed applications; another list may name them otherwise.
            if (known.installed_ != &installed) {
                known.entries_.clear();
                known.installed_ = &installed;
            }
            const auto entry = known.entries_.find(pid);
            if (keepable && entry != known.entries_.end() && entry->second.startTime == *start &&
                entry->second.program == program)
                return entry->second.application;
            ++known.fullReads_;
        }
        std::optional<ProcessApplication> application = applicationOfProcess(pid, installed, procRoot);
        const std::lock_guard lock(known.mutex_);
        if (keepable)
            known.entries_.insert_or_assign(pid, KnownProcesses::Entry{*start, program, application});
        else
            known.entries_.erase(pid);
        return application;
    }

    static void forget(KnownProcesses& known, pid_t pid) {
        const std::lock_guard lock(known.mutex_);
        known.entries_.erase(pid);
    }

    // Only the processes of a whole listing are still running.
    static void keepOnly(KnownProcesses& known, const std::set<pid_t>& listed) {
        const std::lock_guard lock(known.mutex_);
        std::erase_if(known.entries_, [&listed](const auto& entry) { return !listed.contains(entry.first); });
    }
};

namespace {

class ProcessSnapshot final : public RunningApplications {
public:
    ProcessSnapshot(const InstalledApplications& installed, std::set<pid_t> windowOwners,
                    std::filesystem::path procRoot, std::shared_ptr<KnownProcesses> known)
        : installed_(installed),
          windowOwners_(std::move(windowOwners)),
          procRoot_(std::move(procRoot)),
          known_(std::move(known)) {}

    std::optional<RunningApp> ofProcess(pid_t pid) override {
        if (auto known = apps_.find(pid); known != apps_.end()) return known->second;
        std::optional<RunningApp> app = read(pid);
        apps_.emplace(pid, app);
        return app;
    }

    std::vector<RunningApp> all() override {
        // One sweep of the process folder per snapshot: a pass that asks for several streams'
        // owners reads it once.
        if (all_) return *all_;
        std::vector<RunningApp> list;
        std::set<pid_t> listed;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(procRoot_, error)) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
            const auto pid = static_cast<pid_t>(std::stol(name));
            listed.insert(pid);
            if (auto app = ofProcess(pid)) list.push_back(std::move(*app));
        }
        if (known_ && !error) KnownProcessesAccess::keepOnly(*known_, listed);
        all_ = list;
        return list;
    }

    std::optional<pid_t> parentOf(pid_t pid) override {
        // A process may end between the open and the read, which then fails (ESRCH): read through
        // the stream, which turns that into an empty line rather than an exception.
        std::ifstream file(procRoot_ / std::to_string(pid) / "stat");
        std::string stat;
        std::getline(file, stat);
        return parentInStat(stat);
    }

    std::optional<RunningApp> installedWithId(const std::string& id) override {
        if (id.empty()) return std::nullopt;
        const auto entry = installed_.withId(id);
        if (!entry) return std::nullopt;
        return entryApp(*entry);
    }

    std::optional<RunningApp> installedNamed(const std::string& name) override {
        if (name.empty()) return std::nullopt;
        if (auto known = named_.find(name); known != named_.end()) return known->second;
        std::optional<RunningApp> found;
        const auto entries = installed_.all();
        for (const auto& entry : entries)
            if (sameLetters(entry.id, name)) {
                found = entryApp(entry);
                break;
            }
        if (!found)
            for (const auto& entry : entries)
                if (sameLetters(entry.name, name)) {
                    found = entryApp(entry);
                    break;
                }
        named_.emplace(name, found);
        return found;
    }

private:
    static RunningApp entryApp(const InstalledApplication& entry) {
        return RunningApp{0, entry.id, entry.name.empty() ? entry.id : entry.name, entry.icon, true};
    }

    // Names compared as a person reads them in a list: without regard to case or accents.
    static bool sameLetters(const std::string& a, const std::string& b) { return text::folded(a) == text::folded(b); }

    std::optional<RunningApp> read(pid_t pid) {
        struct stat info {};
        if (::stat((procRoot_ / std::to_string(pid)).c_str(), &info) != 0 || info.st_uid != ::getuid()) {
            if (known_) KnownProcessesAccess::forget(*known_, pid);
            return std::nullopt;
        }
        const auto application = known_ ? KnownProcessesAccess::application(*known_, pid, installed_, procRoot_)
                                        : applicationOfProcess(pid, installed_, procRoot_);
        if (!application) return std::nullopt;
        RunningApp app;
        app.pid = pid;
        app.id = application->id;
        app.name = application->name();
        if (application->installed) app.icon = application->installed->icon;
        app.regular = windowOwners_.contains(pid) || (application->installed && application->installed->shownInMenus);
        return app;
    }

    const InstalledApplications& installed_;
    const std::set<pid_t> windowOwners_;
    const std::filesystem::path procRoot_;
    const std::shared_ptr<KnownProcesses> known_;
    std::map<pid_t, std::optional<RunningApp>> apps_;
    std::map<std::string, std::optional<RunningApp>> named_;
    std::optional<std::vector<RunningApp>> all_;
};

}  // namespace

std::unique_ptr<RunningApplications> RunningApplications::snapshot(const InstalledApplications& installed,
                                                                   std::set<pid_t> windowOwners,
                                                                   std::filesystem::path procRoot,
                                                                   std::shared_ptr<KnownProcesses> known) {
    return std::make_unique<ProcessSnapshot>(installed, std::move(windowOwners), std::move(procRoot), std::move(known));
}

std::optional<RunningApp> ownerOfProcess(pid_t pid, const std::optional<std::string>& appId,
                                         RunningApplications& running) {
    const std::optional<RunningApp> own = running.ofProcess(pid);
    if (own && own->regular) return own;
    std::vector<RunningApp> ancestors;
    pid_t current = pid;
    for (int generation = 0; generation < 6; ++generation) {
        const auto parent = running.parentOf(current);
        if (!parent || *parent < 2) break;
        current = *parent;
        if (auto app = running.ofProcess(current)) {
            ancestors.push_back(*app);
            if (app->regular) break;
        }
    }
    // A regular ancestor wins over every named one: only without one are all the person's
    // processes read for the applications the id names (a sweep of /proc, on every pass).
    const bool regularAncestor =
        std::any_of(ancestors.begin(), ancestors.end(), [](const RunningApp& app) { return app.regular; });
    std::vector<RunningApp> named;
    if (appId && !appId->empty() && !regularAncestor) {
        const std::vector<RunningApp> everyone = running.all();
        std::vector<std::string> ids;
        for (const auto& app : everyone) ids.push_back(app.id);
        for (const auto& id : AppMix::owningAppIds(*appId, ids))
            for (const auto& app : everyone)
                if (app.id == id) {
                    named.push_back(app);
                    break;
                }
    }
    const std::function<bool(const RunningApp&)> regular = [](const RunningApp& app) { return app.regular; };
    return AppMix::pickOwner(own, ancestors, named, regular);
}

}  // namespace corvane
