#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Audio/AnalyzerInput.hpp"
#include "Foundation/AsyncStream.hpp"
#include "Foundation/Clock.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

class AudioWorker;

using AnalyzerStream = AsyncStream<AnalyzerInput>;

// One side of a call as one endless stream for its track, while the source behind it is replaced
// (a microphone restart, a new call tap, the speakers taking over): one source delivers at a time,
// silence fills the time in which no sound came, and the last sound and speech are noted.
class CallInput {
public:
    using MutedTest = std::function<bool(Date)>;  // any thread
    struct Reading {
        std::optional<Date> lastBuffer;
        std::optional<Date> lastSound;
        std::optional<Date> lastSpeech;  // at speech level while not muted
        bool heardAnything = false;
        bool operator==(const Reading&) const = default;
    };
    // The sound server's digital silence is not exactly zero: its resampling and dither leave a
    // few least significant bits (about 2 × 10⁻⁵ RMS), and a side whose sound is withheld plays that
    // for ever. A buffer counts as sound only above this RMS level (−80 dBFS).
    static constexpr float kSoundFloor = 1e-4F;
    static constexpr double kCutOff = 1.0;       // a replaced source still delivering is cut after this
    static constexpr double kCloseWithin = 2.0;  // the last source's time to end at close()
    static constexpr double kLongestGap = 900;
    static constexpr double kShortestGap = 0.25;

    explicit CallInput(std::shared_ptr<Clock> clock, MutedTest isMuted = {});
    ~CallInput();
    CallInput(const CallInput&) = delete;
    CallInput& operator=(const CallInput&) = delete;

    void feed(AnalyzerStream source);
    void close();
    Reading reading() const;
    AnalyzerStream output() const { return output_; }

private:
    void pump(AudioWorker& self, const AnalyzerStream& source);
    void fillGap(const AnalyzerInput& first, Date arrived);

    std::shared_ptr<Clock> clock_;
    MutedTest isMuted_;
    AnalyzerStream output_;
    mutable std::mutex mutex_;
    Reading reading_;
    bool closed_ = false;
    std::shared_ptr<AudioWorker> feeding_;
    std::vector<std::shared_ptr<AudioWorker>> workers_;  // every thread made, joined at the end
};

}  // namespace corvane
