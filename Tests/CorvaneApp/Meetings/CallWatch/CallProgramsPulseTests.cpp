// Which programs' calls are noticed, with the real peers: a private PulseAudio server with a
// microphone, copies of pacat under the names of call programs holding it and playing, the
// desktop entries of a temporary home, and the processes read from /proc.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "CorvaneApp/Meetings/CallWatch/CallMonitor.hpp"
#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class CallProgramsPulseTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        if (!server.start({.microphone = true})) FAIL() << server.why();
        home.setEnv("PULSE_SERVER", server.address());
        devices = AudioDevices::pulseAudio();
        ASSERT_TRUE(test::waitUntil([&] { return devices->isReady(); }, 10s));
        fs::create_directories(bin);
    }

    // A copy of pacat under `name`, as a call program's own binary is.
    fs::path program(const std::string& name) {
        const fs::path copy = bin / name;
        fs::copy_file("/usr/bin/pacat", copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    // A desktop entry `id` in the home's applications folder, running `executable`.
    void entry(const std::string& id, const std::string& name, const fs::path& executable) {
        const fs::path folder = home.root() / ".local" / "share" / "applications";
        fs::create_directories(folder);
        test::writeFile(folder / (id + ".desktop"),
                        "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + executable.string() + "\n");
    }

    std::unique_ptr<CallMonitor> makeMonitor(const InstalledApplications& installed) {
        CallMonitor::Services services;
        services.devices = devices.get();
        // No window on this server: whether a process is an application is left to its entry or its id.
        services.running = [&installed] { return RunningApplications::snapshot(installed, {}); };
        services.isSelf = [](const RunningApp& app) { return app.pid == ::getpid(); };
        services.defaults = defaults.get();
        services.clock = &clock;
        return std::make_unique<CallMonitor>(std::move(services));
    }

    // Both streams are on the server, as the monitor reads them.
    bool streamsListed(pid_t recorder, pid_t player) const {
        bool records = false;
        for (const auto& stream : devices->recordingStreams()) records = records || stream.pid == recorder;
        bool plays = false;
        for (const auto& stream : devices->streams())
            plays = plays || devices->checkedProcess(stream.index) == std::optional<pid_t>(player);
        return records && plays;
    }

    test::PrivateSoundServer server;
    std::unique_ptr<AudioDevices> devices;
    std::unique_ptr<DefaultsStore> defaults = DefaultsStore::inMemory();
    test::HandClock clock{Date{1'800'000'000}};
    fs::path bin = home.root() / "bin";
};

TEST_F(CallProgramsPulseTest, CallProgramsKnownByEntryOrBinary) {
    struct Case {
        std::string binary;
        std::optional<std::string> entryName;  // a desktop entry of the binary's, by that name
        std::optional<std::string> appId;      // the call's application; none for no call
        std::string shown;
    };
    const Case cases[] = {
        {"zoom", "Zoom Workplace", "Zoom", "Zoom Workplace"},
        {"slack", std::nullopt, "slack", "Slack"},
        {"teams-for-linux", std::nullopt, "teams-for-linux", "Teams for Linux"},
        // Any other program with neither a window nor an entry is some background process.
        {"mixerd", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binary);
        const fs::path copy = program(c.binary);
        if (c.entryName) entry("Zoom", *c.entryName, copy);
        const auto installed = InstalledApplications::fromDesktopEntries();
        const test::ChildOptions quiet{.environment = {{"PULSE_SERVER", server.address()}},
                                       .output = test::ChildOutput::discard,
                                       .errors = test::ChildOutput::discard};
        test::ChildProcess recorder =
            test::ChildProcess::start(copy, {"--record", "--raw", "--device=source.null", "/dev/null"}, quiet);
        test::ChildProcess player = test::ChildProcess::start(copy, {"--playback", "--raw", "/dev/zero"}, quiet);
        ASSERT_TRUE(test::waitUntil([&] { return streamsListed(recorder.pid(), player.pid()); }, 15s));

        test::LogCapture lines;
        auto monitor = makeMonitor(*installed);
        if (!c.appId) {
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    clock.advance(1);
                    monitor->sample();
                    return lines.contains("call", "mic held by unowned " + c.binary);
                },
                10s));
            // Well past the time a call takes to settle.
            for (int i = 0; i < 4; ++i) {
                clock.advance(1);
                monitor->sample();
            }
            EXPECT_FALSE(monitor->call());
            continue;
        }
        ASSERT_TRUE(test::waitUntil(
            [&] {
                clock.advance(1);
                monitor->sample();
                return monitor->call().has_value();
            },
            10s));
        EXPECT_EQ(monitor->call()->appId, *c.appId);
        EXPECT_EQ(monitor->call()->appName, c.shown);
        EXPECT_TRUE(lines.contains("call", "started " + *c.appId));
        EXPECT_TRUE(monitor->isOnMicrophone(*c.appId));
        EXPECT_EQ(monitor->audioProcesses(*c.appId).size(), 1u);

        // The call ends when the program lets go of the microphone.
        recorder.stop();
        ASSERT_TRUE(test::waitUntil(
            [&] {
                clock.advance(1);
                monitor->sample();
                return !monitor->call().has_value();
            },
            20s));
        EXPECT_TRUE(lines.contains("call", "ended " + *c.appId));
    }
}

}  // namespace
}  // namespace corvane
