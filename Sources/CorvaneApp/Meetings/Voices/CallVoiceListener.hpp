#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CallWatch/CallVoices.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneApp/Meetings/CallAudio/RateConverter.hpp"
#include "CorvaneDiarizer/DiarizerConfig.hpp"
#include "Foundation/SerialExecutor.hpp"

namespace corvane {

// Tells the voices of one stream apart: the other side of a call, or a recording being read. It
// runs the streaming diarizer on the stream as 16 kHz mono and hands the per-frame voice
// probabilities to a voices tracker, whose spans its owner numbers. Everything runs on its own
// executor, one stream element per task, so the spans so far, finishing and cancelling are
// answered between two elements, never in the middle of one. Nothing it does throws to the
// caller: whatever stops the telling apart is kept as text for the owner's log.
class CallVoiceListener {
public:
    // The diarizer as the listener drives it. Every call may throw; the text of the exception is
    // what the listener keeps.
    class Diarizing {
    public:
        virtual ~Diarizing() = default;
        virtual void appendAudio(std::span<const float> samples) = 0;
        virtual std::vector<DiarizerChunkResult> processBufferedAudio() = 0;
        virtual std::vector<DiarizerChunkResult> finishStream() = 0;
        // A diarizer that tells the voices of whole stretches apart, and may renumber earlier ones as
        // the stream grows, answers here with every stretch so far (seconds from its first sample);
        // one that answers frame by frame answers none, and its frames go to the tracker.
        virtual std::optional<std::vector<DiarizerSegment>> segments() { return std::nullopt; }
    };
    // Makes the diarizer once listening starts, on the listener's executor; a throw is a failed load.
    using Loader = std::function<std::unique_ptr<Diarizing>()>;
    using Log = std::function<void(const std::string&)>;

    struct SoFar {
        std::vector<CallVoices::Span> spans;
        double through = 0;
        bool operator==(const SoFar&) const = default;
    };
    struct Report {
        std::vector<CallVoices::Span> spans;
        double audioSeconds = 0;
        double computeSeconds = 0;
        double loadSeconds = 0;
        std::optional<std::string> stopped;
        bool operator==(const Report&) const = default;
    };

    static constexpr double kFrameSeconds = 0.01;
    static constexpr float kThreshold = 0.5F;
    static constexpr double kShortestSpan = 0.2;
    static constexpr double kRate = 16000;

    // `offset` places the first buffer on the call's time line.
    explicit CallVoiceListener(double offset, Log log = {});
    CallVoiceListener(double offset, Loader loader, Log log = {});
    ~CallVoiceListener();
    CallVoiceListener(const CallVoiceListener&) = delete;
    CallVoiceListener& operator=(const CallVoiceListener&) = delete;

    // The diarizer: the plain voice feature (PlainVoices), which needs no file.
    static Loader standardLoader(Log log);

    double offset() const { return offset_; }
    // Starts listening to `stream` and returns at once; a listener listens to one stream once.
    void start(AnalyzerStream stream);
    // The spans found so far with the time the frames reach; none before the first frame.
    std::future<std::optional<SoFar>> soFar();
    // Once the stream has ended (its producer finishes it) and every element is handled: the last
    // results, the spans and the measurements. Without a start it answers at once.
    std::future<Report> finish();
    // Stops at once: the diarizer and the tracker go, the stream is let go; a later finish() has no
    // spans but keeps the counts and the stop reason.
    void cancel();

    // 16 kHz mono floats of one buffer: its first channel, resampled with `converter` (kept while
    // the rate stays); empty when nothing can be made of it.
    static std::vector<float> mono16k(const AnalyzerInput& input, std::optional<RateConverter>& converter);

private:
    struct State;
    void load();
    void schedule();
    void step();
    void ended();
    void handOn(const std::vector<DiarizerChunkResult>& results);
    std::vector<CallVoices::Span> spansOf(const std::vector<DiarizerSegment>& segments) const;
    Report report();

    const double offset_;
    Loader loader_;
    Log log_;
    std::shared_ptr<State> state_;
    std::atomic<bool> scheduled_{false};
    std::atomic<bool> cancelled_{false};
    // Last: its tasks reach the fields above, so it stops before they go.
    SerialExecutor executor_;
};

}  // namespace corvane
