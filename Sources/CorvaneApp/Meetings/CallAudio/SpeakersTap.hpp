#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "Platform/Audio/AudioDevices.hpp"

namespace corvane {

class AudioWorker;
class CaptureBuffer;
class SpeakerEcho;

// Everything the default output plays (its monitor, as resolved at start), at 16 kHz every 0.4 s
// into the call's echo remover as its reference, and, on request, as the other side's stream. The
// remover waits longer than that for late reference, and the microphone comes as seldom.
class SpeakersTap {
public:
    struct Failure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    static constexpr double kDrainEvery = 0.4;

    SpeakersTap(AudioListening& devices, std::shared_ptr<Clock> clock);
    ~SpeakersTap();
    SpeakersTap(const SpeakersTap&) = delete;
    SpeakersTap& operator=(const SpeakersTap&) = delete;

    // What opening the speakers' monitor came back with. Opening waits for the sound server, so it
    // runs where waiting is allowed (a worker); start() then takes it on the main thread.
    struct Receiver;
    struct Opened {
        std::shared_ptr<Receiver> receiver;  // none when the server refused
        std::string failure;                 // the text the person sees, when it refused
        std::string sourceName;
        double rate = 0;
    };
    static Opened open(AudioListening& devices);

    void start(SpeakerEcho& echo, Opened opened);  // throws Failure
    void start(SpeakerEcho& echo) { start(echo, open(devices_)); }
    AudioListening& devices() { return devices_; }
    void stop();
    // The speakers as the other side, in a 16 kHz mono format; none for another format or when
    // not started. A second one ends the first.
    std::optional<AnalyzerStream> otherSide(const AnalyzerFormat& format);
    void endOtherSide();

    std::optional<Date> lastSpeech() const;
    // The reads the server handed over since the start and their loudest sample; none when not
    // started.
    struct Figures {
        uint64_t callbacks = 0;
        float peak = 0;
    };
    std::optional<Figures> figures() const;
    std::string sourceName() const { return sourceName_; }
    double rate() const { return rate_; }

private:
    void drain(AudioWorker& self, SpeakerEcho& echo);

    AudioListening& devices_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Receiver> receiver_;
    std::unique_ptr<AudioWorker> drain_;
    std::string sourceName_;
    double rate_ = 0;
    std::atomic<double> lastSpeechBits_{0};
    std::mutex listenerMutex_;
    std::optional<std::pair<AnalyzerStream, AnalyzerFormat>> listener_;
};

}  // namespace corvane
