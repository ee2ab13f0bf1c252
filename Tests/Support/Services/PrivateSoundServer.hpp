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
    // The server's process, for a test that stops and continues it.
    pid_t pid() const { return server_.pid(); }

    // pactl with these arguments against this server, waited for.
    ChildRun pactl(const std::vector<std::string>& arguments) const;
    // paplay of `file` against this server, left running.
    ChildProcess play(const std::filesystem::path& file) const;
    // A WAV file of a 440 Hz tone: 16-bit stereo at 44100 Hz, `seconds` long, peak `amplitude` of
    // full scale.
    static void writeTone(const std::filesystem::path& file, double seconds, double amplitude = 0.5);

private:
    TemporaryFolder folder_;
    ChildProcess server_;
    std::string why_;
};

}  // namespace corvane::test
