#pragma once

#include <filesystem>
#include <string>

#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// A private PulseAudio server with a null sink (an output that plays into nothing, whose monitor is
// the only source), on a socket in a runtime folder of its own, stopped with this object. It reads
// no configuration and starts no module of the desktop's own.
class PrivateSoundServer {
public:
    struct Options {
        bool microphone = false;  // a null source too: a capture source that is no monitor
    };

    // Starts the server and waits until it takes connections; false, with the reason in why(),
    // when it cannot start.
    bool start(Options options);
    bool start() { return start(Options{}); }
    const std::string& why() const { return why_; }
    std::filesystem::path socket() const { return folder_.path() / "sound.sock"; }
    std::string address() const { return "unix:" + socket().string(); }  // as PULSE_SERVER takes it

private:
    TemporaryFolder folder_;
    ChildProcess server_;
    std::string why_;
};

}  // namespace corvane::test
