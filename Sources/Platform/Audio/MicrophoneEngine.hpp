#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace corvane {

// The form of what a microphone delivers: frames per second and interleaved channels.
struct MicrophoneFormat {
    double rate = 0;
    unsigned channels = 0;
    bool operator==(const MicrophoneFormat&) const = default;
};

// A call to the sound server that it refused; `what()` is the server's own words for it.
class MicrophoneEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server has no input to record: none at all, or only the outputs' monitors.
class MicrophoneMissing : public MicrophoneEngineError {
public:
    using MicrophoneEngineError::MicrophoneEngineError;
};

// One recording of one input on the sound server's listening connection: the steps a start takes,
// in order, each throwing MicrophoneEngineError when the server refuses it. The tap runs on that
// connection's thread with float samples, `channels` interleaved, about 4096 frames a time. The configuration
// handler may be called on any thread: the default input changed, the recorded input went away,
// the stream was moved to another input or failed.
class MicrophoneEngine {
public:
    using Tap = std::function<void(const float* samples, std::size_t frames, unsigned channels)>;

    virtual ~MicrophoneEngine() = default;

    virtual void setConfigurationHandler(std::function<void()> handler) = 0;

    // The connection, ready to record.
    virtual void open() = 0;
    // Records `source` from now on; a name no input has, or an empty one, keeps the default input.
    virtual void chooseSource(const std::string& source) = 0;
    // The input's own format, then the format the tap hands over (32-bit floats at that rate).
    virtual MicrophoneFormat hardwareFormat() = 0;
    virtual MicrophoneFormat tapFormat() = 0;
    virtual void installTap(uint32_t framesPerBuffer, Tap tap) = 0;
    // How long, in seconds, the sound may wait on the server before it is read, from the next
    // start on; 0 (the default) for the listening thread's own pace. A tap whose long buffers
    // nobody awaits asks for longer, so that the thread wakes less often.
    virtual void setReadWait(double seconds) { (void)seconds; }
    virtual void removeTap() = 0;
    // Starts recording; returns once the server records, or throws.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Recording now: started, not stopped, and not stopped by the server either.
    virtual bool isRunning() const = 0;
};

// The engine on the PulseAudio server named by the environment (PULSE_SERVER, else the user's), on
// a listening connection of its own; the program's own microphone comes from AudioDevices, on the
// one listening connection of its sound server.
std::unique_ptr<MicrophoneEngine> makePulseMicrophoneEngine();

}  // namespace corvane
