// The wave's tap against a private PulseAudio server with a real stream playing into its null sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CorvaneApp/Widgets/Media/SystemAudioTap.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

class SystemAudioTapPulseTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        if (!server.start()) FAIL() << server.why();
        home.setEnv("PULSE_SERVER", server.address());
        devices = AudioDevices::pulseAudio();
        ASSERT_TRUE(test::waitUntil([&] { return devices->isReady(); }, 10s));
    }
    bool hasStreamOf(pid_t pid) const {
        const auto streams = devices->streams();
        return std::any_of(streams.begin(), streams.end(), [&](const AudioStream& s) { return s.pid == pid; });
    }
    std::vector<std::string> lines;
    WaveLog log = [this](std::string_view line) { lines.emplace_back(line); };
    test::PrivateSoundServer server;
    std::unique_ptr<AudioDevices> devices;
};

TEST_F(SystemAudioTapPulseTest, HearsThePlayersStreamAloneAndLeavesItPlaying) {
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 30);
    test::ChildProcess player = server.play(tone);
    ASSERT_TRUE(test::waitUntil([&] { return hasStreamOf(player.pid()); }, 10s));

    SystemAudioTap tap(devices.get(), log);
    ASSERT_TRUE(tap.start({{"org.mpris.MediaPlayer2.paplay", player.pid()}}));
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_TRUE(lines[0].starts_with("start [\"org.mpris.MediaPlayer2.paplay\"] → 1 audio process(es) [")) << lines[0];
    // The null sink's own rate.
    const std::string sinks = server.pactl({"list", "sinks"}).out;
    const std::string rate = std::to_string(static_cast<int>(tap.sampleRate()));
    EXPECT_NE(sinks.find(rate + "Hz"), std::string::npos) << sinks;
    EXPECT_TRUE(lines[1].starts_with("  tap running: aggregate=")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" rate=" + rate + ".0")) << lines[1];

    // The 440 Hz tone is loudest in the second band.
    ASSERT_TRUE(test::waitUntil([&] { return tap.analysisCount() >= 3; }, 10s));
    const auto bands = tap.latest();
    EXPECT_EQ(std::max_element(bands.begin(), bands.end()) - bands.begin(), 1) << bands[0] << " " << bands[1];
    tap.drainDiagnostics();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("  callback #1: ") && l.find("1ch, peak=") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("  analysis #1 bands="); }));
    // Our record stream is there and the player still plays into the null sink.
    EXPECT_NE(server.pactl({"list", "source-outputs"}).out.find("Corvane wave"), std::string::npos);
    EXPECT_TRUE(hasStreamOf(player.pid()));
    EXPECT_TRUE(player.running());

    tap.stop();
    EXPECT_EQ(tap.latest(), (std::array<double, 5>{}));
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return server.pactl({"list", "source-outputs"}).out.find("Corvane wave") == std::string::npos;
        },
        10s));
}

TEST_F(SystemAudioTapPulseTest, APlayerWithoutAStreamIsNotResolved) {
    SystemAudioTap tap(devices.get(), log);
    EXPECT_FALSE(tap.start({{"org.mpris.MediaPlayer2.mpv", 999999}}));
    EXPECT_EQ(lines, (std::vector<std::string>{"start [\"org.mpris.MediaPlayer2.mpv\"] → 0 audio process(es) []",
                                               "  no audio process resolved — is the player running?"}));
    EXPECT_EQ(server.pactl({"list", "source-outputs"}).out.find("Corvane wave"), std::string::npos);
}

}  // namespace
}  // namespace corvane
