#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AppMix.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/DiagnosticLog.hpp"
#include "Platform/Audio/AudioDevices.hpp"

namespace corvane {

// The per-application volume's diagnostic file, appvolume.log: restarted past 64 KiB, written while
// `gate` (which outlives it) is open.
class AppVolumeDiagnostics {
public:
    AppVolumeDiagnostics(const OwnerLogs& gate, std::filesystem::path file);
    // The file in the application's support folder.
    static std::filesystem::path standardFile();
    void log(std::string_view text) { log_.write(text); }
    const std::filesystem::path& file() const { return log_.file(); }

private:
    DiagnosticLog log_;
};

// The streams whose volume the program has changed, with the volume each had before, kept in an
// owner-only file beside the state files, so that a hold never outlives the program: what it lists
// is put back at quit, and at the next start after a crash.
class HeldVolumes {
public:
    struct Hold {
        uint32_t stream = 0;
        pid_t pid = 0;
        std::vector<uint32_t> former;   // the stream's own volume before the hold
        std::vector<uint32_t> applied;  // the volume the program set
        bool operator==(const Hold&) const = default;
    };

    explicit HeldVolumes(std::filesystem::path file);
    static std::filesystem::path standardFile();

    void hold(const Hold& hold);
    void release(uint32_t stream);
    const std::map<uint32_t, Hold>& holds() const { return holds_; }

    // Puts back every hold a former run left behind, each only while its stream still plays at the
    // volume the program set, then forgets them. Answers how many were put back.
    static int restoreLeftovers(const std::filesystem::path& file, AudioDevices& devices);

    // Whether a stream's volume still is the one set (each channel within 1 % of full volume).
    static bool sameVolume(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

private:
    void save() const;

    const std::filesystem::path file_;
    std::map<uint32_t, Hold> holds_;
};

// One application's level, applied by the sound server to the application's own streams: each
// stream's volume becomes its own volume × the multiplier, and each stream's sound is listened to
// so that supervision can tell the hold works. The streams are put back when it stops.
class AppVolumeTap {
public:
    AppVolumeTap(std::string appId, float multiplier, AudioDevices& devices, AppVolumeDiagnostics& diagnostics,
                 HeldVolumes& held);
    ~AppVolumeTap();
    AppVolumeTap(const AppVolumeTap&) = delete;
    AppVolumeTap& operator=(const AppVolumeTap&) = delete;

    // With an offload, start() hands the listening to the streams, which waits for the sound
    // server, to `work`; what it gives back then runs on the main thread, which holds the streams
    // there. A stop or a newer start meanwhile drops it. Without one both run in place.
    using Offload = std::function<void(std::function<std::function<void()>()> work)>;
    void setOffload(Offload offload) { offload_ = std::move(offload); }

    // Holds the streams of these processes. `opened` learns, once, whether their sound now plays
    // at the multiplier: before start() returns when it fails on what the main thread knows or
    // runs in place, else when the listening comes back (never, after a stop). The tap may be let
    // go from inside it.
    using Opened = std::function<void(bool holding)>;
    void start(std::vector<pid_t> pids, Opened opened);
    // In place: true when their sound now plays at the multiplier.
    bool start(std::vector<pid_t> pids);
    // Puts back what it changed; safe at any time and more than once.
    void stop();
    // A new level: one atomic store and one volume call per held stream.
    void setMultiplier(float multiplier);

    bool isRunning() const { return !monitors_.empty(); }
    // Its listening is being opened on a worker.
    bool isOpening() const { return opening_; }
    const std::string& appId() const { return appId_; }
    const std::optional<std::string>& failureReason() const { return failureReason_; }
    const std::optional<std::string>& outputUID() const { return outputUID_; }
    const std::vector<pid_t>& tappedPIDs() const { return tappedPIDs_; }
    RenderState& state() { return *state_; }
    const RenderState& state() const { return *state_; }

    // "Per-app volume doesn't work with a combined output yet."
    static std::string multiOutputRefusal();

private:
    std::vector<uint32_t> levelled(const std::vector<uint32_t>& former) const;
    void hold(std::vector<AudioStream> streams, std::vector<std::unique_ptr<AudioDevices::Monitor>> monitors,
              Opened opened);

    const std::string appId_;
    AudioDevices& devices_;
    AppVolumeDiagnostics& diagnostics_;
    HeldVolumes& held_;
    std::shared_ptr<RenderState> state_;
    std::optional<std::string> failureReason_;
    std::optional<std::string> outputUID_;
    std::vector<pid_t> tappedPIDs_;
    std::map<uint32_t, HeldVolumes::Hold> holds_;
    std::vector<std::unique_ptr<AudioDevices::Monitor>> monitors_;
    Offload offload_;
    bool opening_ = false;
    uint64_t run_ = 0;
    std::shared_ptr<AppVolumeTap*> self_ = std::make_shared<AppVolumeTap*>(this);
};

// "[612, 640]".
std::string pidList(const std::vector<pid_t>& pids);

}  // namespace corvane
