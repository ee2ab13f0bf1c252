#include "Wire/ProcessSnapshot.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

#include "Foundation/UniqueFd.hpp"
#include "Wire/UTF8.hpp"

namespace corvane {

namespace {

template <class Integer>
std::optional<Integer> parseInteger(std::string_view text) {
    Integer value{};
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Descriptors of one search up the tree, closed together when it ends. Each close() is a system
// call of its own and a release run on the way back to user space; close_range() does a run of
// descriptors in one. A run holds only descriptors of ours: each number in it is one we opened and
// still hold, so other threads' descriptors are never touched.
class OpenFiles {
public:
    OpenFiles() = default;
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;
    ~OpenFiles() {
        std::sort(fds_.begin(), fds_.begin() + static_cast<std::ptrdiff_t>(count_));
        for (size_t first = 0; first < count_;) {
            size_t last = first;
            while (last + 1 < count_ && fds_[last + 1] == fds_[last] + 1) ++last;
            if (last == first ||
                ::close_range(static_cast<unsigned>(fds_[first]), static_cast<unsigned>(fds_[last]), 0) != 0)
                for (size_t i = first; i <= last; ++i) ::close(fds_[i]);
            first = last + 1;
        }
    }
    // Takes `file` over; closes it at once when the list is full.
    void keep(UniqueFd file) {
        if (count_ < fds_.size()) fds_[count_++] = file.release();
    }

private:
    std::array<int, 24> fds_{};
    size_t count_ = 0;
};

// All of a file, read from its start: no status call, and no read past a short one, since a /proc
// file gives all it has to a read that asks for more (as a regular file does).
std::optional<std::string> readWhole(int fd) {
    // Most of these files fit the stack buffer, so the string is made once at its size.
    char first[4096];
    std::string bytes;
    char* into = first;
    size_t room = sizeof first;
    for (;;) {
        ssize_t count = ::read(fd, into, room);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (into == first) {
            bytes.assign(first, static_cast<size_t>(count));
        } else {
            bytes.resize(bytes.size() - room + static_cast<size_t>(count));
        }
        if (static_cast<size_t>(count) < room) return bytes;
        room = bytes.size();
        bytes.resize(bytes.size() + room);
        into = bytes.data() + bytes.size() - room;
    }
}

// One file of a process's folder. The hook tool reads a few of these on every call, so this is
// the plain open, read and close. O_NONBLOCK: a FIFO in a stand-in folder must not hang the
// reader. With `keepOpen` the descriptor is handed over instead of closed.
std::optional<std::string> readProcessFile(const std::filesystem::path& proc, int32_t pid, const char* name,
                                           OpenFiles* keepOpen = nullptr) {
    // The path is put together on the stack where it fits, as it always does under /proc.
    const std::string& root = proc.native();
    const size_t nameLength = std::strlen(name);
    char onStack[128];
    std::string onHeap;
    char* path = onStack;
    const size_t longest = root.size() + 2 + 11 + nameLength + 1;  // "/" pid "/" name NUL
    if (longest > sizeof onStack) {
        onHeap.resize(longest);
        path = onHeap.data();
    }
    char* end = std::copy(root.begin(), root.end(), path);
    *end++ = '/';
    end = std::to_chars(end, path + longest, pid).ptr;
    *end++ = '/';
    end = std::copy(name, name + nameLength, end);
    *end = '\0';
    UniqueFd file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) return std::nullopt;
    auto bytes = readWhole(file.get());
    if (keepOpen) keepOpen->keep(std::move(file));
    return bytes;
}

}  // namespace

ProcessSnapshot::ProcessSnapshot(const std::vector<Entry>& entries) {
    for (const auto& entry : entries) byPID.insert_or_assign(entry.pid, entry);
}

std::optional<ProcessSnapshot::StatFields> ProcessSnapshot::parseStat(std::string_view stat) {
    // "pid (comm) state ppid pgrp session tty_nr …": the name may hold spaces and parentheses, so
    // the fields after it are found from the last ")".
    auto open = stat.find(" (");
    auto close = stat.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    auto pid = parseInteger<int32_t>(stat.substr(0, open));
    if (!pid) return std::nullopt;

    // The first 20 fields after the name, on the stack: the hook tool parses a line per ancestor.
    std::array<std::string_view, 20> fields;
    size_t found = 0;
    std::string_view rest = stat.substr(close + 1);
    size_t at = 0;
    while (found < fields.size() && at < rest.size()) {
        while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\n')) ++at;
        size_t end = at;
        while (end < rest.size() && rest[end] != ' ' && rest[end] != '\n') ++end;
        if (end > at) fields[found++] = rest.substr(at, end - at);
        at = end;
    }
    if (found < 5) return std::nullopt;  // state ppid pgrp session tty_nr
    auto ppid = parseInteger<int32_t>(fields[1]);
    auto tty = parseInteger<int64_t>(fields[4]);
    if (!ppid || !tty || fields[0].size() != 1) return std::nullopt;
    StatFields parsed{*pid, *ppid, *tty, std::string(stat.substr(open + 2, close - open - 2)), fields[0][0], {}};
    // utime stime cutime cstime are fields 14 to 17 of the line, starttime field 22.
    if (found >= 20) {
        auto utime = parseInteger<uint64_t>(fields[11]);
        auto stime = parseInteger<uint64_t>(fields[12]);
        auto cutime = parseInteger<int64_t>(fields[13]);
        auto cstime = parseInteger<int64_t>(fields[14]);
        auto start = parseInteger<uint64_t>(fields[19]);
        if (utime && stime && cutime && cstime && start)
            parsed.times = StatFields::Times{*utime, *stime, uint64_t(std::max<int64_t>(*cutime, 0)),
                                             uint64_t(std::max<int64_t>(*cstime, 0)), *start};
    }
    return parsed;
}

std::optional<std::string> ProcessSnapshot::terminalPath(int64_t ttyNumber) {
    if (ttyNumber <= 0) return std::nullopt;
    auto number = static_cast<uint64_t>(ttyNumber);
    uint64_t major = (number >> 8) & 0xfff;
    uint64_t minor = (number & 0xff) | ((number >> 12) & 0xfff00);
    if (major >= 136 && major <= 143) return "/dev/pts/" + std::to_string((major - 136) * 256 + minor);
    if (major == 4) {
        if (minor < 64) return "/dev/tty" + std::to_string(minor);
        return "/dev/ttyS" + std::to_string(minor - 64);
    }
    return std::nullopt;
}

std::string ProcessSnapshot::commandLine(std::string_view cmdline) {
    while (!cmdline.empty() && cmdline.back() == '\0') cmdline.remove_suffix(1);
    // NUL and the space are each a whole sequence of one byte in UTF-8, so joining after the
    // repair gives what joining before it would, with one copy of the line instead of two.
    std::string joined = repairingUTF8(cmdline);
    std::replace(joined.begin(), joined.end(), '\0', ' ');
    return joined;
}

std::optional<ProcessSnapshot::Entry> ProcessSnapshot::read(int32_t pid, const std::filesystem::path& proc) {
    auto stat = readProcessFile(proc, pid, "stat");
    if (!stat) return std::nullopt;
    auto fields = parseStat(*stat);
    if (!fields || fields->pid != pid) return std::nullopt;
    auto cmdline = readProcessFile(proc, pid, "cmdline");
    if (!cmdline) return std::nullopt;
    auto command = commandLine(*cmdline);
    if (command.empty()) return std::nullopt;  // a kernel thread (or a process already ending)
    return Entry{pid, fields->ppid, terminalPath(fields->ttyNumber), std::move(command)};
}

std::optional<ProcessSnapshot> ProcessSnapshot::capture(const std::filesystem::path& proc) {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(proc.c_str()), ::closedir);
    if (!folder) return std::nullopt;
    std::vector<Entry> entries;
    while (const dirent* item = ::readdir(folder.get())) {
        auto pid = parseInteger<int32_t>(item->d_name);
        if (!pid || *pid <= 0) continue;
        if (auto entry = read(*pid, proc)) entries.push_back(std::move(*entry));
    }
    return ProcessSnapshot(entries);
}

ProcessSnapshot ProcessSnapshot::captureAncestry(int32_t pid, int maxHops, const std::filesystem::path& proc,
                                                 const std::function<bool(const Entry&)>& stopAt) {
    ProcessSnapshot snapshot;
    auto current = read(pid, proc);
    if (!current) return snapshot;
    int32_t parent = current->ppid;
    snapshot.byPID.emplace(pid, std::move(*current));
    for (int hop = 0; hop < maxHops && parent > 1 && !snapshot.byPID.count(parent); ++hop) {
        auto entry = read(parent, proc);
        if (!entry) break;
        int32_t next = entry->ppid;
        const bool found = stopAt && stopAt(*entry);
        snapshot.byPID.emplace(parent, std::move(*entry));
        if (found) break;
        parent = next;
    }
    return snapshot;
}

std::optional<ProcessSnapshot::Lineage> ProcessSnapshot::lineage(int32_t pid, int maxHops,
                                                                 const std::function<bool(const Entry&)>& where,
                                                                 const std::filesystem::path& proc) {
    auto stat = readProcessFile(proc, pid, "stat");
    if (!stat) return std::nullopt;
    auto own = parseStat(*stat);
    if (!own || own->pid != pid) return std::nullopt;
    Lineage result{terminalPath(own->ttyNumber), std::nullopt};
    if (!where) return result;
    int32_t parent = own->ppid;
    for (int hop = 0; hop < maxHops && parent > 1; ++hop) {
        auto entry = read(parent, proc);
        if (!entry) break;
        if (where(*entry)) {
            result.ancestor = std::move(entry);
            break;
        }
        parent = entry->ppid;
    }
    return result;
}

std::optional<ProcessSnapshot::CommandLineage> ProcessSnapshot::commandLineage(
    int32_t pid, int maxHops, const std::function<bool(std::string_view command)>& isWanted,
    const std::filesystem::path& proc, const std::function<bool(std::string_view name)>& ruledOut) {
    OpenFiles files;
    auto stat = readProcessFile(proc, pid, "stat", &files);
    if (!stat) return std::nullopt;
    auto own = parseStat(*stat);
    if (!own || own->pid != pid) return std::nullopt;
    CommandLineage result{terminalPath(own->ttyNumber), std::nullopt};
    if (!isWanted) return result;
    // What read(parent) gives up on ends the search here too: a missing or empty command line
    // (a kernel thread, a process ending), and a stat line that is missing, malformed or not its
    // own, where one is read.
    const auto commandOf = [&](int32_t process) -> std::optional<std::string> {
        auto cmdline = readProcessFile(proc, process, "cmdline", &files);
        if (!cmdline) return std::nullopt;
        auto command = commandLine(*cmdline);
        if (command.empty()) return std::nullopt;
        return command;
    };
    const auto statOf = [&](int32_t process) -> std::optional<StatFields> {
        auto line = readProcessFile(proc, process, "stat", &files);
        if (!line) return std::nullopt;
        auto fields = parseStat(*line);
        if (!fields || fields->pid != process) return std::nullopt;
        return fields;
    };
    int32_t parent = own->ppid;
    for (int hop = 0; hop < maxHops && parent > 1; ++hop) {
        if (hop > 0 && ruledOut) {
            // Above the parent (most often the agent itself) the stat line is needed anyway, for
            // the parent above: its short name may spare the command line.
            auto fields = statOf(parent);
            if (!fields) break;
            if (!ruledOut(fields->name)) {
                auto command = commandOf(parent);
                if (!command) break;
                if (isWanted(*command)) {
                    result.ancestorPID = parent;
                    if (!result.tty) result.tty = terminalPath(fields->ttyNumber);
                    break;
                }
            }
            parent = fields->ppid;
            continue;
        }
        auto command = commandOf(parent);
        if (!command) break;
        const bool wanted = isWanted(*command);
        if (wanted && result.tty) {
            result.ancestorPID = parent;
            break;
        }
        if (!wanted && hop + 1 == maxHops) break;  // nobody above it is tested: its parent is not needed
        auto fields = statOf(parent);
        if (!fields) break;
        if (wanted) {
            result.ancestorPID = parent;
            result.tty = terminalPath(fields->ttyNumber);
            break;
        }
        parent = fields->ppid;
    }
    return result;
}

const ProcessSnapshot::Entry* ProcessSnapshot::entry(int32_t pid) const {
    auto found = byPID.find(pid);
    return found == byPID.end() ? nullptr : &found->second;
}

std::optional<ProcessSnapshot::Entry> ProcessSnapshot::ancestor(int32_t pid, int maxHops,
                                                                const std::function<bool(const Entry&)>& where) const {
    const Entry* start = entry(pid);
    if (!start) return std::nullopt;
    int32_t current = start->ppid;
    for (int hop = 0; hop < maxHops; ++hop) {
        if (current <= 1) return std::nullopt;
        const Entry* candidate = entry(current);
        if (!candidate) return std::nullopt;
        if (where(*candidate)) return *candidate;
        current = candidate->ppid;
    }
    return std::nullopt;
}

}  // namespace corvane
