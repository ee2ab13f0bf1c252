/*
 * Gathers memory, GPU, CPU and per-application figures from text under the proc and sys folders. A
 * request runs readNow on the executor; it parses the counters, compares them with those kept from
 * the previous reading, and replaces them. Application shares take two process sweeps:
 * sweepProcesses lists, groups and lists again, and CPUAttribution compares the result with the
 * previous sweep. The history members have no lock, so readings must not overlap. A first CPU
 * reading has no figure, and a first successful sweep reports Measuring.
 */
#include "SystemStats/SystemReader.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <unordered_set>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/SerialExecutor.hpp"
#include "SystemStats/CPUBreakdown.hpp"
#include "SystemStats/SystemSampling.hpp"
#include "Wire/ProcessSnapshot.hpp"

namespace corvane {
namespace {

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

// Parses the whole trimmed text or nothing: "12" gives 12, while "12kB", an empty text and an
// overflowing value give none.
template <class Integer>
std::optional<Integer> number(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t')) text.remove_suffix(1);
    Integer value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

// The processes of `proc`, by their numbered folders; none when the folder cannot be listed.
std::optional<std::vector<int32_t>> pidsIn(const std::filesystem::path& proc) {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(proc.c_str()), ::closedir);
    if (!folder) return std::nullopt;
    std::vector<int32_t> pids;
    while (const dirent* item = ::readdir(folder.get()))
        if (auto pid = number<int32_t>(item->d_name); pid && *pid > 0) pids.push_back(*pid);
    return pids;
}

// The effective user of a /proc/<pid>/status text: the second number of its "Uid:" line.
std::optional<uid_t> effectiveUser(std::string_view status) {
    // The newline ties the match to the start of a line, and the 5 below skips the pattern's
    // length. "Uid: 1000 1001" gives 1001.
    size_t at = status.find("\nUid:");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view line = status.substr(at + 5);
    line = line.substr(0, line.find('\n'));
    const auto parts = words(line);
    if (parts.size() < 2) return std::nullopt;
    return number<uid_t>(parts[1]);
}

}  // namespace

SystemReader::Sources::Sources()
    : user(::getuid()), now(&SystemReader::bootClockNow), ticksPerSecond(::sysconf(_SC_CLK_TCK)) {}

SystemReader::SystemReader(Sources sources)
    : sources_(std::move(sources)), executor_(std::make_unique<SerialExecutor>("systemReader")) {
    if (!sources_.now) sources_.now = &SystemReader::bootClockNow;
    // sysconf reports failure as -1; listProcesses divides by this value, so it has to be
    // positive.
    if (sources_.ticksPerSecond <= 0) sources_.ticksPerSecond = 100;
}

// Posted tasks hold a bare `this`, so the executor is shut down before any member is destroyed.
SystemReader::~SystemReader() { executor_->shutdown(); }

// Start times in /proc count from boot with suspended time included, as CLOCK_BOOTTIME does.
// CPUAttribution compares them with takenAt, so another clock would misjudge which processes are
// new.
double SystemReader::bootClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void SystemReader::read(Request request, std::function<void(Reading)> done) {
    executor_->post([this, request, done = std::move(done)] {
        Reading reading = readNow(request);
        if (done) done(std::move(reading));
    });
}

SystemReader::Reading SystemReader::readNow(const Request& request) {
    // Clearing on a new generation keeps a figure from spanning two generations. Resolved groups
    // stay, since they depend on the process and not on the interval.
    if (!generation_ || *generation_ != request.generation) {
        generation_ = request.generation;
        previousTicks_.reset();
        previousTicksAt_.reset();
        previousGPUAt_.reset();
        previousSweep_.reset();
    }
    const double now = sources_.now();
    Reading reading;
    reading.generation = request.generation;
    reading.memory = readMemory();
    reading.gpu = gpuFigure(now);
    const auto ticks = readTicks();
    reading.cpu = cpuFigure(ticks, now);
    if (!request.sweep) {
        // Without a sweep the base and the group cache both go, so the next sweep has nothing to
        // compare with and resolves its processes afresh.
        previousSweep_.reset();
        resolved_.clear();
        reading.apps = NotSwept{};
    } else if (!ticks) {
        previousSweep_.reset();
        reading.apps = Measuring{};
    } else {
        reading.apps = sweepApps();
    }
    return reading;
}

std::optional<SystemReader::Memory> SystemReader::memory(std::string_view meminfo) {
    std::optional<uint64_t> total, available;
    size_t at = 0;
    while (at < meminfo.size()) {
        size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        const auto parts = words(meminfo.substr(at, end - at));
        if (parts.size() >= 2) {
            if (parts[0] == "MemTotal:") total = number<uint64_t>(parts[1]);
            if (parts[0] == "MemAvailable:") available = number<uint64_t>(parts[1]);
        }
        at = end + 1;
    }
    if (!total || !available || *total == 0) return std::nullopt;
    const double totalBytes = double(*total) * 1024;
    // Capping available at total keeps the unsigned subtraction from wrapping. With 16000000 kB in
    // total and 4000000 available, usage is 75 percent.
    const double usedBytes = double(*total - std::min(*available, *total)) * 1024;
    return Memory{std::min(usedBytes / totalBytes * 100, 100.0), usedBytes / kGiB, totalBytes / kGiB};
}

std::optional<SystemReader::Ticks> SystemReader::ticks(std::string_view stat) {
    const auto parts = words(stat.substr(0, stat.find('\n')));
    if (parts.size() < 5 || parts[0] != "cpu") return std::nullopt;
    uint64_t values[8] = {};
    // Stops after eight columns because the guest columns that follow are already counted in user
    // and nice. Columns missing from the line stay zero.
    for (size_t i = 1; i < parts.size() && i <= 8; ++i) {
        auto value = number<uint64_t>(parts[i]);
        if (!value) return std::nullopt;
        values[i - 1] = *value;
    }
    // user nice system idle iowait irq softirq steal
    return Ticks{values[0], values[2] + values[5] + values[6] + values[7], values[3] + values[4], values[1]};
}

std::optional<double> SystemReader::cpuPercent(const Ticks& before, const Ticks& after) {
    // A counter that goes backwards, as the iowait part of idle can, counts as no movement instead
    // of wrapping to a huge value. Busy 30 and idle 90 give 30 / 120, or 25 percent.
    const auto delta = [](uint64_t a, uint64_t b) { return b >= a ? b - a : 0; };
    const uint64_t busy =
        delta(before.user, after.user) + delta(before.system, after.system) + delta(before.nice, after.nice);
    const uint64_t total = busy + delta(before.idle, after.idle);
    if (total == 0) return std::nullopt;
    return std::min(double(busy) / double(total) * 100, 100.0);
}

std::optional<int> SystemReader::onlineCount(std::string_view list) {
    int count = 0;
    while (!list.empty() && (list.back() == '\n' || list.back() == ' ')) list.remove_suffix(1);
    if (list.empty()) return std::nullopt;
    size_t at = 0;
    // The `<=` lets a trailing comma be seen as an empty range, which fails to parse and rejects
    // the whole list; after the last range `at` is size + 1.
    while (at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string_view::npos) end = list.size();
        std::string_view range = list.substr(at, end - at);
        const size_t dash = range.find('-');
        auto first = number<int>(range.substr(0, dash));
        auto last = dash == std::string_view::npos ? first : number<int>(range.substr(dash + 1));
        if (!first || !last || *last < *first) return std::nullopt;
        count += *last - *first + 1;
        at = end + 1;
    }
    return count > 0 ? std::optional<int>(count) : std::nullopt;
}

std::optional<SystemReader::Memory> SystemReader::readMemory() const {
    auto text = readWholeFile(sources_.proc / "meminfo");
    return text ? memory(*text) : std::nullopt;
}

std::optional<SystemReader::Ticks> SystemReader::readTicks() const {
    auto text = readWholeFile(sources_.proc / "stat");
    return text ? ticks(*text) : std::nullopt;
}

std::optional<SystemReader::Figure> SystemReader::cpuFigure(const std::optional<Ticks>& ticks, double now) {
    // A failed read keeps the old base, so the next figure covers the longer gap and its spacing
    // says so.
    if (!ticks) return std::nullopt;
    const auto before = previousTicks_;
    const auto beforeAt = previousTicksAt_;
    previousTicks_ = ticks;
    previousTicksAt_ = now;
    if (!before) return std::nullopt;
    const auto percent = cpuPercent(*before, *ticks);
    if (!percent) return std::nullopt;
    return Figure{*percent, beforeAt ? std::optional<double>(now - *beforeAt) : std::nullopt};
}

std::optional<SystemReader::Figure> SystemReader::gpuFigure(double now) {
    const auto busiest = readGPU();
    if (!busiest) return std::nullopt;
    const auto spacing = previousGPUAt_ ? std::optional<double>(now - *previousGPUAt_) : std::nullopt;
    previousGPUAt_ = now;
    return Figure{*busiest, spacing};
}

std::optional<double> SystemReader::readGPU() const {
    const std::filesystem::path drm = sources_.sys / "class" / "drm";
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(drm.c_str()), ::closedir);
    if (!folder) return std::nullopt;
    std::vector<double> loads;
    while (const dirent* item = ::readdir(folder.get())) {
        std::string_view name = item->d_name;
        // The rest of the name must be a number, which takes "card0" and leaves out connectors
        // such as "card0-DP-1".
        if (name.substr(0, 4) != "card" || !number<int>(name.substr(4))) continue;
        if (auto text = readWholeFile(drm / item->d_name / "device" / "gpu_busy_percent"))
            if (auto load = number<int64_t>(*text)) loads.push_back(double(*load));
    }
    return GPULoad::busiest(loads);
}

int SystemReader::processors() const {
    if (auto text = readWholeFile(sources_.sys / "devices" / "system" / "cpu" / "online"))
        if (auto count = onlineCount(*text)) return *count;
    // A sysconf failure of -1 becomes 1, so the count passed to CPUBreakdown is at least one.
    return int(std::max(::sysconf(_SC_NPROCESSORS_ONLN), 1L));
}

SystemReader::Apps SystemReader::sweepApps() {
    auto sweep = sweepProcesses();
    if (!sweep) {
        previousSweep_.reset();
        return Unavailable{};
    }
    auto previous = std::move(previousSweep_);
    // The new sweep becomes the base before either Measuring return, so the following call has
    // something to compare with.
    previousSweep_ = std::move(sweep);
    if (!previous) return Measuring{};
    const auto attributed = CPUAttribution::attribute(*previous, *previousSweep_);
    if (!(attributed.window > 0)) return Measuring{};
    return CPUBreakdown::shares(attributed.seconds, attributed.window, processors());
}

std::optional<std::vector<SystemReader::Listed>> SystemReader::listProcesses() const {
    auto pids = pidsIn(sources_.proc);
    if (!pids) return std::nullopt;
    const double perTick = 1.0 / double(sources_.ticksPerSecond);
    std::vector<Listed> listed;
    listed.reserve(pids->size());
    for (int32_t pid : *pids) {
        const std::filesystem::path folder = sources_.proc / std::to_string(pid);
        auto stat = readWholeFile(folder / "stat");
        if (!stat) continue;  // it ended while the table was read
        auto fields = ProcessSnapshot::parseStat(*stat);
        if (!fields || fields->pid != pid || !fields->times) continue;
        Listed entry;
        entry.identity = {pid, fields->times->starttime};
        entry.parent = fields->ppid;
        entry.isZombie = fields->state == 'Z';
        entry.name = fields->name;
        const auto status = readWholeFile(folder / "status");
        const auto user = status ? effectiveUser(*status) : std::nullopt;
        // Entries of other users stay in the list without CPU times: their pids still link parents
        // and children, and they become Unreadable records.
        entry.isOwners = user && *user == sources_.user;
        if (entry.isOwners) {
            const auto& t = *fields->times;
            // At 100 ticks per second, utime 250 and stime 50 give 3 s. With no end value yet,
            // reapedAtEnd starts equal to reaped.
            entry.cpu = ProcessCPU(double(t.utime + t.stime) * perTick, double(t.cutime + t.cstime) * perTick,
                                   std::nullopt, double(t.starttime) * perTick);
        }
        listed.push_back(std::move(entry));
    }
    return listed;
}

std::optional<std::string> SystemReader::executable(int32_t pid) const {
    std::error_code error;
    auto target = std::filesystem::read_symlink(sources_.proc / std::to_string(pid) / "exe", error);
    if (error) return std::nullopt;
    std::string path = target.string();
    // Linux appends this to the link when the file was removed or replaced, as in an update while
    // the program runs; without the cut the path would differ from the one the program started
    // from.
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    if (path.empty()) return std::nullopt;
    return path;
}

std::optional<ProcessSweep> SystemReader::sweepProcesses() {
    // Taken before the listing, so a process that starts while the table is read, and is missed,
    // counts as new in the next window.
    const double t0 = sources_.now();
    auto listed = listProcesses();
    if (!listed) return std::nullopt;

    std::vector<int32_t> pids, parents;
    pids.reserve(listed->size());
    parents.reserve(listed->size());
    for (const Listed& entry : *listed) {
        pids.push_back(entry.identity.pid);
        parents.push_back(entry.parent);
    }
    std::unordered_map<int32_t, ProcessGroup> groupsByPid;
    std::unordered_map<ProcessRecord::Identity, Resolved> resolved;
    resolved.reserve(resolved_.size());
    ProcessSweep sweep;
    sweep.takenAt = t0;
    sweep.records.reserve(listed->size());
    // Parents come first so that their group is already in groupsByPid when a child has to inherit
    // it.
    for (size_t at : ProcessSweep::readingOrder(pids, parents)) {
        const Listed& entry = (*listed)[at];
        ProcessRecord record;
        record.identity = entry.identity;
        record.parent = entry.parent;
        if (!entry.isOwners || !entry.cpu) {
            record.reading = ProcessRecord::Unreadable{};
            sweep.records.push_back(std::move(record));
            continue;
        }
        record.reading = *entry.cpu;
        const auto parentGroup = groupsByPid.find(entry.parent);
        std::optional<ProcessGroup> group;
        // The name is compared as well, because exec keeps pid and start time while changing the
        // program; a new name leads to a fresh lookup.
        if (auto known = resolved_.find(entry.identity); known != resolved_.end() && known->second.name == entry.name) {
            group = known->second.group;
            resolved.emplace(entry.identity, known->second);
        } else if (auto path = entry.isZombie ? std::nullopt : executable(entry.identity.pid)) {
            std::optional<ProcessApp> app;
            if (sources_.application) app = sources_.application(entry.identity.pid, *path);
            group = ProcessGroup::owner(path, entry.name, app);
            resolved.emplace(entry.identity, Resolved{entry.name, *group});
        } else {
            // A zombie or a process with an unreadable link takes its parent's group if there is
            // one. This is not cached, so the next sweep works it out again.
            group =
                parentGroup != groupsByPid.end() ? parentGroup->second : ProcessGroup::owner(std::nullopt, entry.name);
        }
        groupsByPid.insert_or_assign(entry.identity.pid, *group);
        record.group = std::move(group);
        sweep.records.push_back(std::move(record));
    }
    // The new map holds only processes seen in this sweep, which drops ended ones and keeps the
    // cache from growing.
    resolved_ = std::move(resolved);

    // A second listing finds who ended during the sweep, and reads the collected-children time of
    // the parents again, so children collected meanwhile are not lost.
    auto again = listProcesses();
    if (!again) return std::nullopt;
    std::unordered_map<ProcessRecord::Identity, const Listed*> alive;
    for (const Listed& entry : *again) alive.emplace(entry.identity, &entry);
    std::unordered_set<int32_t> parentPids(parents.begin(), parents.end());
    std::unordered_set<int32_t> reRead;
    for (ProcessRecord& record : sweep.records) {
        ProcessCPU* cpu = std::get_if<ProcessCPU>(&record.reading);
        // Only a pid that some entry names as its parent is re-read; for the others reapedAtEnd
        // stays equal to reaped.
        if (!cpu || !parentPids.count(record.identity.pid)) continue;
        auto now = alive.find(record.identity);
        if (now == alive.end()) continue;
        // An entry can lose its CPU times between the listings, for example when the process
        // changes its effective user. With no end value, the record becomes Unreadable and stays
        // out of reRead, so markFolded does not count on its counter.
        if (!now->second->cpu || now->second->cpu->startedAt != cpu->startedAt) {
            record.reading = ProcessRecord::Unreadable{};
            continue;
        }
        cpu->reapedAtEnd = now->second->cpu->reaped;
        reRead.insert(record.identity.pid);
    }
    std::unordered_set<ProcessRecord::Identity> aliveSet;
    for (const auto& [identity, entry] : alive) aliveSet.insert(identity);
    // Needs both sets complete: an ended process with a re-read ancestor has its time in that
    // ancestor's reapedAtEnd already, and attribute must not deduct it a second time.
    ProcessSweep::markFolded(sweep.records, aliveSet, reRead);
    return sweep;
}

}  // namespace corvane
