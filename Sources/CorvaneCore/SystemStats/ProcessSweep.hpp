#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "SystemStats/ProcessGroup.hpp"

namespace corvane {

// The counters read for one process, in seconds of processor time, and its start on the clock
// the sweeps are taken on.
struct ProcessCPU {
    double own = 0;          // user + system time of the process itself
    double reaped = 0;       // user + system time of its children it has waited for
    double reapedAtEnd = 0;  // the same, read again at the end of the sweep
    double startedAt = 0;

    ProcessCPU() = default;
    ProcessCPU(double own, double reaped, std::optional<double> reapedAtEnd, double startedAt)
        : own(own), reaped(reaped), reapedAtEnd(reapedAtEnd.value_or(reaped)), startedAt(startedAt) {}
    bool operator==(const ProcessCPU&) const = default;
};

struct ProcessRecord {
    // A pid is reused, so a process is its pid together with its start.
    struct Identity {
        int32_t pid = 0;
        uint64_t started = 0;
        bool operator==(const Identity&) const = default;
        bool operator<(const Identity& other) const {
            return pid != other.pid ? pid < other.pid : started < other.started;
        }
    };
    struct Unreadable {
        bool operator==(const Unreadable&) const = default;
    };
    struct Vanished {
        bool operator==(const Vanished&) const = default;
    };
    using Reading = std::variant<ProcessCPU, Unreadable, Vanished>;

    Identity identity;
    int32_t parent = 0;
    std::optional<ProcessGroup> group;
    Reading reading = Unreadable{};
    bool foldedIntoParent = false;

    const ProcessCPU* cpu() const { return std::get_if<ProcessCPU>(&reading); }
    bool operator==(const ProcessRecord&) const = default;
};

}  // namespace corvane

template <>
struct std::hash<corvane::ProcessRecord::Identity> {
    size_t operator()(const corvane::ProcessRecord::Identity& id) const noexcept {
        return std::hash<uint64_t>()((uint64_t(uint32_t(id.pid)) << 40) ^ id.started);
    }
};

namespace corvane {

// One sweep of the processes: when it began and one record per listed process, parents first.
struct ProcessSweep {
    double takenAt = 0;
    std::vector<ProcessRecord> records;
    bool operator==(const ProcessSweep&) const = default;

    // The positions in reading order: a parent before its children (breadth first from the roots),
    // then any positions caught in a cycle of parents.
    static std::vector<size_t> readingOrder(const std::vector<int32_t>& pids, const std::vector<int32_t>& parents);
    // Marks the read processes that ended during the sweep and whose time a re-read ancestor's
    // collected-children counter already holds.
    static void markFolded(std::vector<ProcessRecord>& records,
                           const std::unordered_set<ProcessRecord::Identity>& alive,
                           const std::unordered_set<int32_t>& reRead);
};

// The CPU seconds each group used between two sweeps, with processes that started and ended in
// between charged to the parent that collected them, and nothing counted twice.
namespace CPUAttribution {
struct Result {
    std::unordered_map<ProcessGroup, double> seconds;
    double window = 0;
};
Result attribute(const ProcessSweep& from, const ProcessSweep& to);
}  // namespace CPUAttribution

}  // namespace corvane
