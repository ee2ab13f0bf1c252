// The wave's tap against a private PulseAudio server with a real stream playing into its null sink.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Widgets/Media/SystemAudioTap.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/LoopPulse.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/StallGuard.hpp"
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

// The tap tells its new bands on the main thread, once for the deliveries that came together, and
// nothing after its stop.
TEST_F(SystemAudioTapPulseTest, TellsItsNewBandsOnTheMainThreadUntilItStops) {
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 30);
    test::ChildProcess player = server.play(tone);
    ASSERT_TRUE(test::waitUntil([&] { return hasStreamOf(player.pid()); }, 10s));

    SystemAudioTap tap(devices.get(), log);
    int told = 0;
    const auto mainThread = std::this_thread::get_id();
    ASSERT_TRUE(tap.tellAnalyses([&] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        ++told;
    }));
    ASSERT_TRUE(tap.start({{"org.mpris.MediaPlayer2.paplay", player.pid()}}));
    ASSERT_TRUE(test::waitUntil([&] { return told >= 3; }, 10s));
    EXPECT_LE(uint64_t(told), tap.analysisCount());
    EXPECT_LE(uint64_t(told), tap.callbackCount());
    // Held still, the wave is taken from less often, and told all the same.
    constexpr auto everyDelivery = std::chrono::milliseconds(100);
    EXPECT_EQ(tap.takeGap(), everyDelivery);
    tap.setSteady(true);
    EXPECT_EQ(tap.takeGap(), SystemAudioTap::steadyTakeGap);
    const int whileSteady = told;
    ASSERT_TRUE(test::waitUntil([&] { return told >= whileSteady + 2; }, 10s));
    tap.setSteady(false);
    EXPECT_EQ(tap.takeGap(), everyDelivery);
    tap.setSteady(true);
    tap.stop();
    EXPECT_EQ(tap.takeGap(), everyDelivery) << "a stop keeps the steady pace for the next listening";
    const int atStop = told;
    ASSERT_TRUE(test::handlePostedEvents());
    EXPECT_EQ(told, atStop);
}

TEST_F(SystemAudioTapPulseTest, APlayerWithoutAStreamIsNotResolved) {
    SystemAudioTap tap(devices.get(), log);
    EXPECT_FALSE(tap.start({{"org.mpris.MediaPlayer2.mpv", 999999}}));
    EXPECT_EQ(lines, (std::vector<std::string>{"start [\"org.mpris.MediaPlayer2.mpv\"] → 0 audio process(es) []",
                                               "  no audio process resolved — is the player running?"}));
    EXPECT_EQ(server.pactl({"list", "source-outputs"}).out.find("Corvane wave"), std::string::npos);
}

TEST_F(SystemAudioTapPulseTest, AStoppedSoundServerNeverHoldsTheMainThreadAndTheWaveComesBackWhenItGoesOn) {
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 30);
    test::ChildProcess player = server.play(tone);
    ASSERT_TRUE(test::waitUntil([&] { return hasStreamOf(player.pid()); }, 10s));
    SystemAudioTap tap(devices.get(), log);
    int back = 0;  // openings come back on the main thread
    tap.setOffload([&back](std::function<std::function<void()>()> work) {
        BlockingWork::run(nullptr, std::move(work), [&back](std::function<void()> then) {
            then();
            ++back;
        });
    });

    ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
    // Should the opening wait on the main thread after all, the server goes on after the wait a test gives a 3 s event,
    // so that the test fails on the gap instead of hanging; a start slowed by a loaded machine does not see it go on.
    test::StallGuard guard(test::patience(3s), [&] { ::kill(server.pid(), SIGCONT); });
    test::LoopPulse pulse;
    const bool started = tap.start({{"org.mpris.MediaPlayer2.paplay", player.pid()}});
    const bool turned = test::waitUntil([&] { return pulse.ticks >= 50; }, 5s);
    const qint64 longest = pulse.longest;
    const std::vector<std::string> whileStopped = lines;
    guard.end();
    ASSERT_EQ(::kill(server.pid(), SIGCONT), 0);
    EXPECT_TRUE(started);
    EXPECT_TRUE(turned);
    // A tick is due every 20 ms; a wait for the stopped server would hold the thread until the
    // watchdog lets the server go on, many seconds later.
    EXPECT_LT(longest, 1000) << "the main thread waited for the stopped server";
    ASSERT_EQ(whileStopped.size(), 1U) << "nothing was heard while the server was stopped";
    EXPECT_TRUE(whileStopped[0].starts_with("start [\"org.mpris.MediaPlayer2.paplay\"] → 1 audio process(es) ["));

    // Once it goes on, the opening comes back on the main thread and the tone is heard.
    ASSERT_TRUE(test::waitUntil([&] { return lines.size() >= 2; }, 10s));
    EXPECT_TRUE(lines[1].starts_with("  tap running: aggregate=")) << lines[1];
    EXPECT_TRUE(test::waitUntil([&] { return tap.analysisCount() >= 3; }, 10s));

    // A stop before an opening comes back drops it: no line, and its stream goes away.
    ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
    EXPECT_TRUE(tap.start({{"org.mpris.MediaPlayer2.paplay", player.pid()}}));
    tap.stop();
    ASSERT_EQ(::kill(server.pid(), SIGCONT), 0);
    ASSERT_TRUE(test::waitUntil([&] { return back == 2; }, 10s));
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return server.pactl({"list", "source-outputs"}).out.find("Corvane wave") == std::string::npos;
        },
        10s));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("  tap running: "); }),
              1);
    EXPECT_EQ(lines.size(), 3U) << lines.back();
}

}  // namespace
}  // namespace corvane
