#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneApp/Services/DiagnosticLogRules/DiagnosticLog.hpp"

namespace corvane {

// A player whose sound the wave hears: its name on the bus and the process that owns the name.
struct WaveTapTarget {
    std::string name;
    std::optional<pid_t> pid;
    bool operator==(const WaveTapTarget&) const = default;
};

// The wave's diagnostic file, wave.log in the application's support folder, written while `gate`
// (which outlives it) is open. Main thread.
class WaveDiagnostics {
public:
    WaveDiagnostics(const OwnerLogs& gate, std::filesystem::path file);
    static std::filesystem::path standardFile();
    void log(std::string_view text) { log_.write(text); }
    const std::filesystem::path& file() const { return log_.file(); }

private:
    DiagnosticLog log_;
};

// How the wave's lines reach the file.
using WaveLog = std::function<void(std::string_view)>;

// What the media model needs of a sound tap on the shown player: one listening from a successful
// start to stop(), five raw band values copied on each tick, and the count of the sound server's
// deliveries. Main thread, except for what the tap does on its own listening thread.
class WaveTap {
public:
    static constexpr int bandCount = 5;
    virtual ~WaveTap() = default;
    // Starts listening to the players' sound; false after one log line that says why.
    virtual bool start(const std::vector<WaveTapTarget>& players) = 0;
    // Ends the listening; safe at any time and more than once.
    virtual void stop() = 0;
    // Writes the log lines that the counters call for; once per tick.
    virtual void drainDiagnostics() = 0;
    // The newest five band values; zeros before the first analysis and after stop().
    virtual std::array<double, bandCount> latest() const = 0;
    // Deliveries of sound since the start.
    virtual uint64_t callbackCount() const = 0;
    // Asks the tap to call `told` on the main thread after deliveries that gave latest() new values
    // (several that came together are told once), from the start until stop(); set before start().
    // False from a tap that cannot tell, which is then read on a timer.
    virtual bool tellAnalyses(std::function<void()> told) {
        (void)told;
        return false;
    }
    // While the shown wave holds still (a steady tone, a quiet passage), a tap that can looks at
    // the sound less often, though still more often than the pump's stand-in would run; from the
    // first change one can see, as often as before.
    virtual void setSteady(bool steady) { (void)steady; }
};

using WaveTapMaker = std::function<std::unique_ptr<WaveTap>()>;

}  // namespace corvane
