#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"

namespace corvane::test {

// The room of a call: a private PulseAudio server whose socket is the runtime folder's
// pulse/native, where every client looks (Chromium's audio service too). "speakers" is the default
// output, "vmic" (fed through "vmic_sink") the default input, and the speakers leak into the
// microphone with the given delay, as in a room without headphones.
class SoundRoom {
public:
    bool start(const std::filesystem::path& runtime, const std::filesystem::path& home, int leakMilliseconds);
    const std::string& why() const { return why_; }
    std::string address() const { return "unix:" + (runtime_ / "pulse" / "native").string(); }
    EnvironmentChanges environment() const;
    ChildRun pactl(const std::vector<std::string>& arguments) const;
    // Plays a file into a sink under a client name, left running.
    ChildProcess play(const std::filesystem::path& file, const std::string& sink, const std::string& client) const;
    void stop() { server_.stop(); }

private:
    std::filesystem::path runtime_;
    std::filesystem::path home_;
    ChildProcess server_;
    std::string why_;
};

// The call's signalling and record (call_server.py) and its two pages, each in a Chromium of its
// own: the far one headless, speaking `farVoice` and playing nothing; the near one in a window on
// `display`, with the room's default microphone and speakers.
class WebCall {
public:
    struct Options {
        std::filesystem::path folder;  // profiles, record, logs
        std::filesystem::path farVoice;
        EnvironmentChanges environment;  // of the near page: display, buses, sound server
    };
    bool start(const Options& options);
    const std::string& why() const { return why_; }
    // Every event the pages reported so far, oldest first.
    std::vector<nlohmann::json> events() const;
    bool saw(const std::string& role, const std::string& event) const;
    std::optional<double> when(const std::string& role, const std::string& event) const;
    // The chat box's last text.
    std::string chat() const;
    pid_t nearPid() const { return near_.pid(); }
    bool farRuns() { return far_.running(); }
    bool nearRuns() { return near_.running(); }
    void stop();

private:
    ChildProcess startBrowser(const std::string& role, std::vector<std::string> extra, EnvironmentChanges environment);

    Options options_;
    ChildProcess server_;
    ChildProcess far_;
    ChildProcess near_;
    std::string url_;
    std::string why_;
};

}  // namespace corvane::test
