#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>

#include "Audio/FrameAccumulator.hpp"
#include "CorvaneApp/Widgets/Media/WaveTap.hpp"
#include "Foundation/UniqueFd.hpp"
#include "Platform/Audio/AudioDevices.hpp"

class QSocketNotifier;
class QTimer;

namespace corvane {

// The shown player's own sound, heard through the sound server and measured in five frequency
// bands. The player's process is found among the streams playing; its first stream is heard alone
// on its output's monitor (the player stays audible), as one channel of floats at the stream's
// rate. The sound server's own connection for it runs on no thread: every delivery's length the
// main thread takes what came, and tells the new bands at once. (A server without such listenings
// hears on its listening thread, which tells new values through an event counter that the main
// thread's loop watches.) Each delivery is cut into frames of 1024; the newest frame it completes
// is windowed, transformed and averaged over five fixed bands (the frames before it would only be
// overwritten); the newest five values wait under a lock held only for their swap. A delivery
// never logs, allocates or waits on anything else; it counts deliveries and analyses in atomics,
// which the main thread turns into lines of wave.log.
class SystemAudioTap final : public WaveTap {
public:
    static constexpr int frameLength = 1024;
    static constexpr int binCount = frameLength / 2;
    static constexpr double defaultRate = 48000;
    // The sound each delivery brings, in seconds, and how often what came is taken. Every take
    // wakes the main thread; the closed island's small wave moves well enough at ten a second.
    static constexpr double deliverySeconds = 0.1;
    // How often what came is taken while the wave holds still: a step then shows at most this late,
    // and the media model's stand-in (a quarter of a second) never runs between two takes.
    static constexpr std::chrono::milliseconds steadyTakeGap{200};
    // New bands are told at most this often: the server's pieces that come a few milliseconds
    // apart would each wake the main thread, and the next telling carries the newest bands anyway.
    static constexpr std::chrono::milliseconds tellingGap{50};
    // The five bands, low and high edge in Hz.
    static constexpr std::array<std::pair<double, double>, bandCount> bandEdges{
        {{20, 120}, {120, 500}, {500, 2000}, {2000, 6000}, {6000, 16000}}};
    // The first and last frequency bin of each band at `rate`; a band whose last bin is below its
    // first has none.
    static std::array<std::pair<int, int>, bandCount> bandBins(double rate);

    // Over the sound server (may be null: every start then fails), writing through `log`. Makes the
    // buffers and the transform's plan; starts nothing.
    SystemAudioTap(AudioDevices* devices, WaveLog log);
    ~SystemAudioTap() override;
    SystemAudioTap(const SystemAudioTap&) = delete;
    SystemAudioTap& operator=(const SystemAudioTap&) = delete;

    // With an offload, start() finds the player's stream and hands the opening, which waits for the
    // sound server, to `work`; what it gives back then runs on the main thread, and its log line
    // follows there. A stop or a newer start meanwhile drops it. Without one both run in place.
    using Offload = std::function<void(std::function<std::function<void()>()> work)>;
    void setOffload(Offload offload) { offload_ = std::move(offload); }

    // True once the opening is under way (or, in place, done); false after a log line that says why.
    bool start(const std::vector<WaveTapTarget>& players) override;
    void stop() override;
    void drainDiagnostics() override;
    std::array<double, bandCount> latest() const override;
    uint64_t callbackCount() const override { return callbackCount_.load(std::memory_order_relaxed); }
    bool tellAnalyses(std::function<void()> told) override;
    void setSteady(bool steady) override;
    // How often a polled listening is taken from now.
    std::chrono::milliseconds takeGap() const;
    uint64_t analysisCount() const { return analysisCount_.load(std::memory_order_relaxed); }

    // The rate the bands are measured at; a start takes the stream's.
    double sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
    void setSampleRate(double rate) { sampleRate_.store(rate > 0 ? rate : defaultRate, std::memory_order_relaxed); }

    // One delivery on the listening thread: `floats` samples with `channels` interleaved; the first
    // channel is analysed.
    void consume(const float* samples, std::size_t floats, unsigned channels);

private:
    struct Relay;
    void opened(AudioDevices::Hearing hearing);
    void takeTurns(AudioDevices::PolledMonitor* polled);
    void analyse(std::span<const float> frame);

    AudioDevices* devices_;
    WaveLog log_;
    mutable std::mutex lock_;
    std::array<double, bandCount> latest_{};
    std::unique_ptr<AudioDevices::Monitor> listening_;
    // What the sound server delivers to; it outlives a tap gone before its opening came back.
    std::shared_ptr<Relay> relay_;
    Offload offload_;
    std::shared_ptr<SystemAudioTap*> self_ = std::make_shared<SystemAudioTap*>(this);
    uint64_t run_ = 0;
    std::atomic<double> sampleRate_{defaultRate};
    FrameAccumulator accumulator_{frameLength};
    struct Transform;
    std::unique_ptr<Transform> transform_;
    std::atomic<uint64_t> callbackCount_{0};
    std::atomic<uint64_t> lastFrameFloats_{0};
    std::atomic<uint64_t> lastChannels_{0};
    std::atomic<uint32_t> lastPeakBits_{0};
    std::atomic<uint64_t> analysisCount_{0};
    // Told from the listening thread, read on the main thread.
    UniqueFd toldFd_;
    std::chrono::steady_clock::time_point lastTold_{};  // listening thread
    std::unique_ptr<QSocketNotifier> toldNotifier_;
    // Takes what came from a polled listening, on the main thread; none for one with its own thread.
    std::unique_ptr<QTimer> takes_;
    bool steady_ = false;
    std::function<void()> told_;
    uint64_t loggedCallbacks_ = 0;
    uint64_t loggedAnalyses_ = 0;
};

// A number as the wave's log writes a rate or a peak: its shortest form, with ".0" when whole.
std::string waveLogNumber(double value);
std::string waveLogNumber(float value);

}  // namespace corvane
