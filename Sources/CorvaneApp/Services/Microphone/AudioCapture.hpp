#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Audio/AnalyzerInput.hpp"
#include "CorvaneApp/Services/Microphone/Pipeline.hpp"
#include "Foundation/AsyncStream.hpp"
#include "Platform/Audio/MicrophoneEngine.hpp"

namespace corvane {

// Why the microphone did not start. `description()` is what the owner shows and logs.
class AudioCaptureFailure : public std::exception {
public:
    enum class Kind { noConverter, engineFailed, unusableFormat, raised, noMicrophone };

    AudioCaptureFailure(Kind kind, std::string detail, std::string second = {});
    Kind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    std::string description() const;
    const char* what() const noexcept override { return text_.c_str(); }

private:
    Kind kind_;
    std::string detail_;
    std::string second_;
    std::string text_;
};

using AnalyzerInputStream = AsyncStream<AnalyzerInput>;

// The microphone for dictation and call notes: one engine at a time, recording the chosen input
// (or the default), converting every buffer for the speech analyzer and measuring its loudness.
// A start that fails is undone and tried once more on a fresh engine; an engine whose input
// changed under it is replaced; a microphone that just started is not stopped before its first
// buffer or a settle ceiling. Main thread only; the engine's thread touches only its pipeline and
// its stream.
class AudioCapture {
public:
    using MakeEngine = std::function<std::unique_ptr<MicrophoneEngine>()>;
    using Log = std::function<void(const std::string&)>;
    // How the capture meets its thread: a function run later on the main thread, a delay on it,
    // and seconds on a monotonic clock.
    struct Loop {
        std::function<void(std::function<void()>)> post;
        std::function<void(int milliseconds, std::function<void()>)> after;
        std::function<double()> now;
        static Loop qt();  // the Qt main thread and the steady clock
    };

    AudioCapture(MakeEngine makeEngine, Log log, double settleCeiling = 1.0, Loop loop = Loop::qt());
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // The buffers of the next starts: `seconds` of sound each, not awaited, so that the sound may
    // wait on the server a while before it is read (a call's microphone, whose every buffer wakes
    // each stage behind it). 0, the default, keeps the short buffers a dictation awaits.
    void setPiece(double seconds) { piece_ = seconds; }

    // Records `source` (a source name; empty: the default) converted to `format`. Throws
    // AudioCaptureFailure once both attempts failed.
    AnalyzerInputStream start(const AnalyzerFormat& format, const std::string& source);
    void stop();
    // Stops once the first buffer came or the ceiling passed since the start; `done` runs when this
    // call is over (stopped, or left alone because another stop or start came first).
    void stopWhenSettled(std::function<void()> done = {});

    float peakLevel() const;
    float takeRecentLevel();

    bool isRunning() const { return isRunning_; }
    int engineNumber() const { return engineNumber_; }
    int starts() const { return starts_; }

    // "0.0 Hz, 0 channels" when a format offers no audio; none when it is usable.
    static std::optional<std::string> unusable(double rate, unsigned channels);

private:
    struct Alive;

    AnalyzerInputStream attempt(const AnalyzerFormat& format, const std::string& source);
    template <class Body>
    auto guarded(const char* label, Body body) -> decltype(body());
    void abandonStart(const std::string& error);
    void removeTap();
    void replaceEngine();
    void watch();
    void configurationChanged(int number);
    void settlePoll(int run, std::function<void()> done);

    MakeEngine makeEngine_;
    Log log_;
    double settleCeiling_;
    Loop loop_;
    std::shared_ptr<Alive> alive_;
    std::unique_ptr<MicrophoneEngine> engine_;
    int engineNumber_ = 0;
    std::optional<AnalyzerInputStream> continuation_;
    std::shared_ptr<Pipeline> pipeline_;
    bool isRunning_ = false;
    bool tapped_ = false;
    bool engineIsStale_ = false;
    std::optional<double> startedAt_;
    int starts_ = 0;
    double piece_ = 0;
};

}  // namespace corvane
