#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioOutputDevice.hpp"

namespace corvane {

class MicrophoneEngine;
class RenderState;

// A stream that plays into an output: one application's sound as the sound server sees it.
struct AudioStream {
    uint32_t index = 0;                    // the server's id of the stream
    std::optional<pid_t> pid;              // the process that plays it, when it says
    std::optional<std::string> appId;      // the application id it gives itself, when it does
    std::string appName;                   // the name it gives itself
    bool runningOutput = false;            // playing now, not paused (corked)
    std::optional<std::string> outputUID;  // the output it plays into
    std::vector<uint32_t> channelVolumes;  // its volume per channel, in the server's units
    bool operator==(const AudioStream&) const = default;
};

// A stream that records from an input: who holds a microphone, or listens to an output's monitor.
struct RecordingStream {
    uint32_t index = 0;  // the server's id of the source output
    // The process behind it, only when it checks out (checkedStreamProcess); absent otherwise.
    std::optional<pid_t> pid;
    bool corked = false;           // paused: holds the input without recording
    std::string sourceName;        // the input it records from
    bool sourceIsMonitor = false;  // that input is an output's monitor (the speakers), no microphone
    bool operator==(const RecordingStream&) const = default;
};

// The process a stream belongs to, checked rather than taken from what the client says of itself:
// `verifiedPid` (PipeWire's own "pipewire.sec.pid") when given; else `claimedPid` only while that
// process exists, belongs to `uid` and runs the program named `claimedBinary`; else none. Reads
// /proc below `procRoot`.
std::optional<pid_t> checkedStreamProcess(std::optional<pid_t> verifiedPid, std::optional<pid_t> claimedPid,
                                          const std::string& claimedBinary, uid_t uid,
                                          const std::string& procRoot = "/proc");

// The desktop's sound outputs and inputs, the default output with its volume and mute, the
// streams playing into them and the mixer's per-stream volumes. Reads answer from a copy kept
// current by the server's change events, so they never wait; writes go out at once and answer
// later on the main thread. Change handlers run on the main thread. Without a sound server
// everything reads empty and every write fails.
class AudioOutputs {
public:
    // The server's unit of a stream's or output's full volume.
    static constexpr uint32_t kNormalVolume = 0x10000U;
    // The server's volume at `level` (clamped to 0…1) as the server counts it: level × 100 is the
    // percentage pactl and the desktop's mixer show for it (0.24 is "24%").
    static uint32_t volumeAtLevel(double level);

    using Done = std::function<void(bool)>;
    using ListenerId = int64_t;

    virtual ~AudioOutputs() = default;

    // Whether the first copy of the server's state has arrived.
    virtual bool isReady() const = 0;

    virtual std::vector<AudioOutputDevice> outputs() const = 0;
    virtual std::vector<AudioInputDevice> inputs() const = 0;
    virtual std::optional<std::string> currentOutputUID() const = 0;
    // The default input's name; none when the server names none or cannot say.
    virtual std::optional<std::string> currentInputUID() const { return std::nullopt; }
    virtual bool canMuteOutput() const = 0;
    // The default output's loudest channel over its full volume, at most 1.
    virtual std::optional<float> outputVolume() const = 0;
    virtual bool isOutputMuted() const = 0;
    // Sets the default output's volume, keeping its balance; the level is clamped to 0…1.
    virtual void setOutputVolume(float level, Done done = {}) = 0;
    virtual void setOutputMuted(bool muted, Done done = {}) = 0;
    // Makes the output with this UID the default one; false when there is none or it failed.
    virtual void setDefaultOutput(const std::string& uid, Done done = {}) = 0;
    // The outputs that play what goes into `uid`: a combined output's own outputs (followed at
    // most three levels down), else `uid` itself.
    virtual std::vector<std::string> realOutputs(const std::string& uid) const = 0;

    virtual std::vector<AudioStream> streams() const = 0;
    // The process of a playing stream only when it checks out (checkedStreamProcess), where a
    // false claim matters, as in telling a call; none for a stream that is gone or did not.
    virtual std::optional<pid_t> checkedProcess(uint32_t streamIndex) const {
        (void)streamIndex;
        return std::nullopt;
    }
    virtual void setStreamVolume(uint32_t index, const std::vector<uint32_t>& channelVolumes, Done done = {}) = 0;

    // Waits, at most `limit`, until the server has answered every write sent so far: for the last
    // writes before the program ends, when the event loop no longer runs. Main thread only.
    virtual void settle(std::chrono::milliseconds limit) { (void)limit; }

    // Called whenever the output list or the default output changes.
    virtual ListenerId observeChanges(std::function<void()> handler) = 0;
    // Called whenever an output's volume or mute changes.
    virtual ListenerId observeVolumes(std::function<void()> handler) = 0;
    // Called whenever the streams change.
    virtual ListenerId observeStreams(std::function<void()> handler) = 0;
    virtual void removeListener(ListenerId id) = 0;

    // The recording streams, with a handler run whenever one comes, goes or changes. Servers
    // without them read empty and never call it.
    virtual std::vector<RecordingStream> recordingStreams() const { return {}; }
    virtual ListenerId observeRecordingStreams(std::function<void()> handler) {
        (void)handler;
        return 0;
    }

    // Plays `seconds` of silence into the default output, waits until the server has played it and
    // ends the stream on every path. Not on the main thread's loop; blocks the caller.
    struct Playback {
        std::string failedStep;  // empty when it played: else "pa_stream_connect_playback",
                                 // "stream" (never ready), "pa_stream_write" or "pa_stream_drain"
        int error = 0;
        // Failed before anything was played: no connection, no player, or one never ready.
        bool failedToStart() const {
            return failedStep == "pa_stream_connect_playback" || failedStep == "pa_context_connect" ||
                   failedStep == "stream";
        }
    };
    virtual Playback playSilence(double seconds);
};

// What the desktop's sound is heard through: a stream's sound on its output's monitor, a whole
// input, and the microphone, all on the server's listening connection and its thread, but for a
// stream heard by hand (hearPolled()).
class AudioListening {
public:
    virtual ~AudioListening() = default;

    // Listens to one stream's sound on the listening connection's thread, noting each read in
    // `state`; dropping the handle stops it. None when the stream is gone or the server cannot give
    // its sound. It waits for the server's answers, so it may be called from a worker thread.
    class Monitor {
    public:
        virtual ~Monitor() = default;
    };
    // A listening that no thread runs: nothing is read until its owner takes what came.
    class PolledMonitor : public Monitor {
    public:
        // Reads at once, without waiting, whatever the server sent since the last take, handing
        // it to the receiver on the caller's thread; false once the stream or the server has gone.
        // Only ever called on one thread at a time.
        virtual bool take() = 0;
    };
    virtual std::unique_ptr<Monitor> monitor(uint32_t streamIndex, std::shared_ptr<RenderState> state) = 0;

    // Takes the samples of a stream heard with hear(), on the listening thread: it must not block,
    // allocate or log, since the server's events for every listening wait on it.
    class SampleReceiver {
    public:
        virtual ~SampleReceiver() = default;
        // The stream's rate, told once before the first samples come.
        virtual void prepare(double rate) { (void)rate; }
        // How much sound each read brings, in seconds: every read wakes the listening thread and
        // the receiver's reader, so a receiver that needs no quick sound asks for longer pieces.
        virtual double piece() const { return 0.05; }
        // How long, in seconds, the receiver's sound may wait on the server before the listening
        // thread reads it; 0 for the thread's own pace. Only a receiver whose sound nobody awaits
        // asks for longer: the thread keeps the longer pace only while every reader does.
        virtual double readWait() const { return 0; }
        // The rate the receiver wants its samples at, 0 for the input's own: the server then
        // resamples once for it, rather than the receiver on every read.
        virtual double wantedRate() const { return 0; }
        // `floats` samples, `channels` interleaved.
        virtual void receive(const float* samples, std::size_t floats, unsigned channels) = 0;
        // The same, for a recorded input: `heardAt` is CLOCK_MONOTONIC in seconds at the instant
        // just after the last sample (the read's time less the stream's latency).
        virtual void receiveAt(const float* samples, std::size_t floats, unsigned channels, double heardAt) {
            (void)heardAt;
            receive(samples, floats, channels);
        }
    };
    // One stream heard alone and still audible. Without a handle it failed: `failedStep` names the
    // server's step that failed ("pa_stream_connect_record", or "stream" when the stream never got
    // ready) and `error` is the server's error number.
    struct Hearing {
        std::unique_ptr<Monitor> handle;  // dropping it stops the listening; no read follows
        uint32_t outputIndex = 0;         // the output whose monitor is heard
        double rate = 0;                  // samples per second of the stream, one channel
        std::string failedStep;
        int error = 0;
        std::string sourceName;           // the input recorded, as the server resolved it (record() only)
        PolledMonitor* polled = nullptr;  // the handle, when it is taken from by hand (hearPolled())
    };
    // Hears stream `streamIndex` alone as one channel of floats at its output's rate, on the
    // monitor of the output it plays into, on the listening connection's thread.
    virtual Hearing hear(uint32_t streamIndex, SampleReceiver& receiver);
    // The same, on a connection of its own that no thread runs: the receiver hears nothing until
    // the owner calls `polled->take()`, on whichever thread it likes, and then at once all that
    // came meanwhile. For a receiver that looks at the sound at its own pace and needs nothing
    // between its looks (the wave): no thread wakes for the server's pieces. The opening waits for
    // the server as hear()'s does. Servers that cannot give one hear as hear() does (no `polled`).
    virtual Hearing hearPolled(uint32_t streamIndex, SampleReceiver& receiver) { return hear(streamIndex, receiver); }
    // Records input `source` ("@DEFAULT_MONITOR@": what the default output plays, as resolved now;
    // or a microphone's name) as one channel of floats at its rate, on the listening connection's
    // thread, reads every receiver.piece(); each piece goes to receiver.receiveAt.
    virtual Hearing record(const std::string& source, SampleReceiver& receiver);

    // The microphone engine, recording on the listening connection's thread; each call gives an
    // engine of its own. Servers without one give an engine on a connection of its own.
    virtual std::unique_ptr<MicrophoneEngine> microphone();
};

// Both sides of one sound server, as the program holds it; callers take the side they use.
class AudioDevices : public AudioOutputs, public AudioListening {
public:
    // The sound server named by the environment (PULSE_SERVER, else the user's own), on the Qt
    // event loop of the main thread.
    static std::unique_ptr<AudioDevices> pulseAudio();
};

// The loudest of a set of channel volumes over the full volume, at most 1; none for no channels.
std::optional<float> levelOfChannels(const std::vector<uint32_t>& channelVolumes);
// The channel volumes scaled so that the loudest becomes `level` of the full volume, keeping the
// balance; silent channels come up evenly.
std::vector<uint32_t> channelsAtLevel(const std::vector<uint32_t>& channelVolumes, float level);

}  // namespace corvane
