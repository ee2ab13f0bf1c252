// The taps and the wake against a private PulseAudio server with its null sink.
#include <gtest/gtest.h>

#include "CorvaneApp/Meetings/CallAudio/CallAudioTap.hpp"
#include "CorvaneApp/Meetings/CallAudio/OutputWake.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakerEcho.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakersTap.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
const AnalyzerFormat kMono16k{16000, 1, AnalyzerFormat::Sample::float32};

class CallAudioPulseTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        if (!server.start()) FAIL() << server.why();
        home.setEnv("PULSE_SERVER", server.address());
        devices = AudioDevices::pulseAudio();
        ASSERT_TRUE(test::waitUntil([&] { return devices->isReady(); }, 10s));
    }
    std::vector<std::string> logged;
    test::PrivateSoundServer server;
    std::unique_ptr<AudioDevices> devices;
};

TEST_F(CallAudioPulseTest, TheCallTapHearsTheCallAppsStreamAndLetsGoAtStop) {
    CallAudioTap tap(*devices, Clock::steady(), [&](const std::string& line) { logged.push_back(line); });
    try {
        tap.start("paplay", {}, kMono16k);
        FAIL() << "no stream, no tap";
    } catch (const CallAudioTap::Failure& failure) {
        EXPECT_STREQ(failure.what(), "The call app isn't playing any sound yet.");
    }
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 30);
    auto player = server.play(tone);
    ASSERT_TRUE(test::waitUntil([&] { return !devices->streams().empty(); }, 10s));
    const auto playing = devices->streams().front();
    auto stream = tap.start(playing.appId.value_or("paplay"), {{playing.index, playing.appId}}, kMono16k);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("call tap up by"), std::string::npos) << logged.back();
    EXPECT_NE(logged.back().find("at 44100 Hz"), std::string::npos) << logged.back();
    float loudest = 0;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            while (auto input = stream.tryPop()) loudest = std::max(loudest, input->level());
            return loudest > 0.2F;
        },
        10s));
    tap.stop();
    EXPECT_TRUE(stream.isFinished());
    EXPECT_TRUE(test::waitUntil([&] { return devices->recordingStreams().empty(); }, 10s))
        << "the tap's monitor streams are gone";
}

TEST_F(CallAudioPulseTest, TheSpeakersTapFeedsTheEchoAndTheOtherSide) {
    SpeakerEcho echo(Clock::steady());
    SpeakersTap speakers(*devices, Clock::steady());
    EXPECT_FALSE(speakers.otherSide(kMono16k)) << "not started";
    speakers.start(echo);
    EXPECT_EQ(speakers.sourceName(), "null.monitor");
    EXPECT_FALSE(speakers.otherSide({44100, 1, AnalyzerFormat::Sample::float32}));
    auto other = speakers.otherSide(kMono16k);
    ASSERT_TRUE(other);
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 30);
    auto player = server.play(tone);
    float loudest = 0;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            while (auto input = other->tryPop()) loudest = std::max(loudest, input->level());
            return loudest > 0.2F && speakers.lastSpeech().has_value();
        },
        10s));
    auto second = speakers.otherSide(kMono16k);
    EXPECT_TRUE(other->isFinished()) << "a second other side ends the first";
    speakers.stop();
    EXPECT_TRUE(second->isFinished());
}

TEST_F(CallAudioPulseTest, OnlyABluetoothOutputIsWoken) {
    EXPECT_EQ(OutputWake::wakeIfBluetooth(*devices).get(), "wake: not needed (virtual)");
    auto run = server.pactl({"load-module", "module-null-sink", "sink_name=phones",
                             "sink_properties=\"device.api=bluez5 device.bus=bluetooth\""});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_EQ(server.pactl({"set-default-sink", "phones"}).exitStatus, 0);
    ASSERT_TRUE(test::waitUntil([&] { return devices->currentOutputUID() == "phones"; }, 10s));
    auto woken = OutputWake::wakeIfBluetooth(*devices);
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(woken); }, 10s));
    EXPECT_EQ(woken.get(), "wake: Bluetooth output woken");
}

}  // namespace
}  // namespace corvane
