#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "SystemStats/ProcessGroup.hpp"
#include "SystemStats/ProcessSweep.hpp"

namespace corvane {

class SerialExecutor;

// Takes one reading of the machine's load when the stats widget asks: processor load since the
// previous reading, memory in use, the busiest graphics processor and, when asked, a sweep of the
// person's processes that divides the processor time of the last few seconds among applications.
// Everything is read from /proc and /sys, one reading at a time on the reader's own executor; each
// figure is read by itself, so one that cannot be read leaves the others intact.
class SystemReader {
public:
    struct Request {
        int64_t generation = 0;  // a new value makes the reader forget its history
        bool sweep = false;
        bool operator==(const Request&) const = default;
    };
    struct Figure {
        double percent = 0;
        std::optional<double> spacing;  // seconds since the previous figure of the same kind
        bool operator==(const Figure&) const = default;
    };
    struct Memory {
        double percent = 0;
        double usedGB = 0;  // units of 2^30 bytes
        double totalGB = 0;
        bool operator==(const Memory&) const = default;
    };
    struct NotSwept {
        bool operator==(const NotSwept&) const = default;
    };
    struct Measuring {
        bool operator==(const Measuring&) const = default;
    };
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    using Shares = std::unordered_map<ProcessGroup, double>;
    using Apps = std::variant<Shares, NotSwept, Measuring, Unavailable>;
    struct Reading {
        int64_t generation = 0;
        std::optional<Figure> cpu;
        std::optional<Memory> memory;
        std::optional<Figure> gpu;
        Apps apps = NotSwept{};
    };
    // Cumulative processor ticks over every processor: user; nice; system with irq, softirq and
    // steal; idle with iowait.
    struct Ticks {
        uint64_t user = 0;
        uint64_t system = 0;
        uint64_t idle = 0;
        uint64_t nice = 0;
        bool operator==(const Ticks&) const = default;
    };
    // Where the reader looks and what it asks of the desktop.
    struct Sources {
        std::filesystem::path proc = "/proc";
        std::filesystem::path sys = "/sys";
        uid_t user;                   // whose processes are swept: this program's user by default
        std::function<double()> now;  // seconds on the clock /proc's start times count on
        long ticksPerSecond;
        // The application a new process belongs to, when the desktop knows one; asked once per
        // process, on the reader's executor.
        std::function<std::optional<ProcessApp>(int32_t pid, const std::string& executable)> application;
        Sources();
    };

    explicit SystemReader(Sources sources = Sources());
    ~SystemReader();
    SystemReader(const SystemReader&) = delete;
    SystemReader& operator=(const SystemReader&) = delete;

    // Takes the reading on the reader's executor and hands it to `done` there.
    void read(Request request, std::function<void(Reading)> done);
    // The same reading on the calling thread, for the executor's task and for tests.
    Reading readNow(const Request& request);

    static std::optional<Memory> memory(std::string_view meminfo);
    static std::optional<Ticks> ticks(std::string_view stat);
    // Load between two tick readings; none when nothing moved.
    static std::optional<double> cpuPercent(const Ticks& before, const Ticks& after);
    // "0-3,6" → 5.
    static std::optional<int> onlineCount(std::string_view list);
    static double bootClockNow();

private:
    struct Listed {
        ProcessRecord::Identity identity;
        int32_t parent = 0;
        bool isOwners = false;
        bool isZombie = false;
        std::string name;
        std::optional<ProcessCPU> cpu;
    };
    struct Resolved {
        std::string name;
        ProcessGroup group;
    };

    std::optional<Memory> readMemory() const;
    std::optional<Ticks> readTicks() const;
    std::optional<Figure> cpuFigure(const std::optional<Ticks>& ticks, double now);
    std::optional<Figure> gpuFigure(double now);
    std::optional<double> readGPU() const;
    int processors() const;
    Apps sweepApps();
    std::optional<ProcessSweep> sweepProcesses();
    std::optional<std::vector<Listed>> listProcesses() const;
    std::optional<std::string> executable(int32_t pid) const;

    Sources sources_;
    std::optional<int64_t> generation_;
    std::optional<Ticks> previousTicks_;
    std::optional<double> previousTicksAt_;
    std::optional<double> previousGPUAt_;
    std::optional<ProcessSweep> previousSweep_;
    std::unordered_map<ProcessRecord::Identity, Resolved> resolved_;
    std::unique_ptr<SerialExecutor> executor_;
};

}  // namespace corvane
