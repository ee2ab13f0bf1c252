#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CallWatch/CallTapScope.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "Platform/Audio/AudioDevices.hpp"

namespace corvane {

class AudioWorker;

// The call application's own sound, heard alone and still audible: one monitor stream per sound
// stream of the call app (never moved), summed into one mono stream at the output's rate, then
// converted to the analyzer's format every 0.4 s. When the tap names app ids, new streams of those
// ids are taken up as the server announces them. Start, stop and the server's events: main thread.
class CallAudioTap {
public:
    using Log = std::function<void(const std::string&)>;
    struct Failure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    static constexpr double kDrainEvery = 0.4;
    static constexpr double kHeldSeconds = 8;
    // A stream's samples held back for the others at most this long, so one that lags cannot
    // hold the sum back without end.
    static constexpr double kLongestCarry = 1.0;

    CallAudioTap(AudioDevices& devices, std::shared_ptr<Clock> clock, Log log,
                 std::optional<std::string> ownAppId = std::nullopt);
    ~CallAudioTap();
    CallAudioTap(const CallAudioTap&) = delete;
    CallAudioTap& operator=(const CallAudioTap&) = delete;

    // One stream of the call app as the sound server answered for it. Hearing a stream waits for
    // the server, so hear() runs where waiting is allowed (a worker) and start() takes its answers
    // on the main thread; an answer dropped stops its listening.
    struct Lane;
    struct Heard {
        uint32_t index = 0;
        std::shared_ptr<Lane> lane;  // holds the listening when the server took it
        std::string failedStep;
        int error = 0;
        double rate = 0;
    };
    static std::vector<Heard> hear(AudioListening& devices, const std::vector<CallAudioProcess>& processes);

    // Starts (or restarts) on the call app's streams; throws Failure with the text the person sees.
    AnalyzerStream start(const std::string& appId, const std::vector<CallAudioProcess>& processes,
                         const AnalyzerFormat& format, std::vector<Heard> heard);
    AnalyzerStream start(const std::string& appId, const std::vector<CallAudioProcess>& processes,
                         const AnalyzerFormat& format) {
        return start(appId, processes, format, hear(devices_, processes));
    }

    // Where a stream announced later is heard: `work` waits for the sound server and hands back
    // what then runs on the main thread. Without one both run in place.
    using Offload = std::function<void(std::function<std::function<void()>()> work)>;
    void setOffload(Offload offload) { offload_ = std::move(offload); }
    void stop();

    float peak() const;
    double rate() const { return rate_; }
    size_t streamCount() const;
    const CallTapCoverage& coverage() const { return coverage_; }

    // Sums the streams' pieces: the streams that delivered this pass set the length (the
    // shortest of them), the others give what they have; what a stream has beyond the length is
    // carried to the next pass (at most `longestCarry` samples). Exposed for the tests.
    struct Carry {
        std::vector<float> held;
        bool delivered = false;
    };
    static std::vector<float> sum(std::vector<Carry>& lanes, size_t longestCarry);

private:
    void takeUp(uint32_t index);
    void adopt(const Heard& heard);
    void drain(AudioWorker& self, AnalyzerFormat format, AnalyzerStream stream);
    static std::string refusal(const Heard& heard);

    AudioDevices& devices_;
    std::shared_ptr<Clock> clock_;
    Log log_;
    std::optional<std::string> ownAppId_;
    std::string appId_;
    CallTapCoverage coverage_;
    double rate_ = 0;
    mutable std::mutex lanesMutex_;
    std::vector<std::shared_ptr<Lane>> lanes_;
    std::optional<AnalyzerStream> stream_;
    std::unique_ptr<AudioWorker> drain_;
    AudioDevices::ListenerId listener_ = 0;
    Offload offload_;
    uint64_t run_ = 0;  // a stop ends every hearing still on its way
    std::shared_ptr<CallAudioTap*> self_ = std::make_shared<CallAudioTap*>(this);
};

}  // namespace corvane
