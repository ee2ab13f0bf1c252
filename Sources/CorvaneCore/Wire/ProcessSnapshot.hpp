#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A point-in-time table of processes, read from /proc. The hook tool finds the agent among its own
// ancestors with it; the application learns whether an agent's process still runs. Once built it
// never changes, so it can be handed between threads freely.
struct ProcessSnapshot {
    struct Entry {
        int32_t pid = 0;
        int32_t ppid = 0;
        std::optional<std::string> tty;  // the controlling terminal's device path ("/dev/pts/3")
        std::string command;             // the command line, its arguments joined by spaces

        bool operator==(const Entry&) const = default;
    };

    std::map<int32_t, Entry> byPID;

    ProcessSnapshot() = default;
    // A later entry with the same pid replaces an earlier one.
    explicit ProcessSnapshot(const std::vector<Entry>& entries);

    // Every process visible in `proc`; nullopt when the folder cannot be listed. Kernel threads
    // (an empty command line) and processes that end while being read are left out.
    static std::optional<ProcessSnapshot> capture(const std::filesystem::path& proc = "/proc");

    // Only `pid` and its ancestors, at most `maxHops` of them, read one by one up the parent chain:
    // enough for ancestor(pid, maxHops, …) without reading the whole table. Empty when `pid`
    // cannot be read. With `stopAt`, reading ends at the first ancestor it accepts, which is then
    // the last entry: a caller after one ancestor need not read the ones above it.
    static ProcessSnapshot captureAncestry(int32_t pid, int maxHops, const std::filesystem::path& proc = "/proc",
                                           const std::function<bool(const Entry&)>& stopAt = {});

    // What a process learns of its own place in the tree: its terminal, and its nearest ancestor
    // that a test accepts.
    struct Lineage {
        std::optional<std::string> tty;  // the process's own controlling terminal
        std::optional<Entry> ancestor;
        bool operator==(const Lineage&) const = default;
    };
    // `pid`'s terminal and the ancestor that captureAncestry(pid, maxHops, proc, where)
    // .ancestor(pid, maxHops, where) finds, read straight up the parent chain; `pid`'s own
    // command line is never read (only its stat line), which spares the hook tool a file on every
    // call. Without `where` no ancestor is read. Nullopt when `pid` cannot be read.
    static std::optional<Lineage> lineage(int32_t pid, int maxHops, const std::function<bool(const Entry&)>& where,
                                          const std::filesystem::path& proc = "/proc");

    // The hook tool's search for its agent, with as few /proc files as the answer allows: `pid`'s
    // terminal (its own, else that of the ancestor found) and its nearest ancestor whose command
    // line `isWanted` accepts, the one lineage(pid, maxHops, [&](e) { return isWanted(e.command); })
    // finds. Each ancestor's command line is read before its stat line, and the stat line only
    // when something needs it: the parent to go on to, or the terminal of the ancestor found when
    // `pid` has none. So the last ancestor of a search that finds nothing costs one file, and so
    // does the ancestor found by a process with a terminal (it counts as found even if it ends
    // before its stat line would have been read). The files stay open until the search ends and
    // are closed together. Without `isWanted` no ancestor is read; nullopt when `pid` cannot be
    // read. With `ruledOut`, an ancestor above the parent has its stat line read first, and its
    // command line only when `ruledOut` does not rule it out by its short name: a chain of shells
    // then costs one file each.
    struct CommandLineage {
        std::optional<std::string> tty;
        std::optional<int32_t> ancestorPID;
        bool operator==(const CommandLineage&) const = default;
    };
    static std::optional<CommandLineage> commandLineage(
        int32_t pid, int maxHops, const std::function<bool(std::string_view command)>& isWanted,
        const std::filesystem::path& proc = "/proc", const std::function<bool(std::string_view name)>& ruledOut = {});

    // One process read from `proc`; nullopt when it is gone, unreadable or a kernel thread.
    static std::optional<Entry> read(int32_t pid, const std::filesystem::path& proc = "/proc");

    // The fields of a /proc/<pid>/stat line; nullopt when it is malformed. The processor times
    // (clock ticks) and the start (clock ticks after boot) are there when the line reaches them.
    struct StatFields {
        struct Times {
            uint64_t utime = 0;
            uint64_t stime = 0;
            uint64_t cutime = 0;
            uint64_t cstime = 0;
            uint64_t starttime = 0;
            bool operator==(const Times&) const = default;
        };
        int32_t pid = 0;
        int32_t ppid = 0;
        int64_t ttyNumber = 0;
        std::string name;  // the short command name between the parentheses
        char state = '?';
        std::optional<Times> times;
    };
    static std::optional<StatFields> parseStat(std::string_view stat);
    // The device path of a stat line's terminal number: pseudo-terminals (majors 136–143) give
    // "/dev/pts/N", virtual consoles (major 4) "/dev/ttyN" (serial ports on that major
    // "/dev/ttySN"); no terminal, or any other device, gives nullopt.
    static std::optional<std::string> terminalPath(int64_t ttyNumber);
    // The command line of a /proc/<pid>/cmdline file: the NUL-separated arguments joined by spaces,
    // ill-formed UTF-8 replaced by U+FFFD.
    static std::string commandLine(std::string_view cmdline);

    const Entry* entry(int32_t pid) const;

    // The nearest ancestor of `pid` (never `pid` itself) that `where` accepts, testing at most
    // `maxHops` of them; the walk stops at pid 1 (untested) or at a parent missing from the table.
    std::optional<Entry> ancestor(int32_t pid, int maxHops, const std::function<bool(const Entry&)>& where) const;

    bool operator==(const ProcessSnapshot&) const = default;
};

}  // namespace corvane
