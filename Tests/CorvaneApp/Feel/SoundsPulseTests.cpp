// The player with every default, against a private PulseAudio server: what reaches its null sink.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "CorvaneApp/Feel/Sounds.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

size_t count(const std::string& text, const std::string& piece) {
    size_t found = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++found;
    return found;
}

// The loudest sample of raw 16-bit audio.
int loudest(const std::string& raw) {
    int peak = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        int16_t sample = 0;
        std::memcpy(&sample, raw.data() + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

// The sound server reports a stream that starts, not one that is refused or one whose sound has
// played out, and the overlap rule reads the real clock; so the test lets a sound play out, and
// reads a sound's absence, after a pause.
void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

TEST(SoundsOnTheSoundServer, MomentsPlayIntoTheSinkAsTheSettingsSay) {
    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    test::PrivateSoundServer server;
    if (!server.start()) FAIL() << server.why();
    home.setEnv("PULSE_SERVER", server.address());
    const test::EnvironmentChanges env{{"PULSE_SERVER", server.address()}};

    // Watch the server's streams. The watch is in place once a change of the sink's volume shows;
    // the volume is changed again until it does, since the watcher connects in its own time.
    auto events = test::ChildProcess::start("pactl", {"subscribe"}, {.environment = env});
    int volume = 90;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            auto change = test::ChildProcess::run("pactl", {"set-sink-volume", "null", std::to_string(++volume) + "%"},
                                                  {.environment = env});
            return change.exitStatus == 0 && events.output().find("on sink #") != std::string::npos;
        },
        20s))
        << events.errors();
    ASSERT_EQ(test::ChildProcess::run("pactl", {"set-sink-volume", "null", "100%"}, {.environment = env}).exitStatus,
              0);
    auto newStreams = [&] { return count(events.output(), "Event 'new' on sink-input"); };
    // Everything the sink plays, recorded from its monitor into a file so that the recorder never
    // waits for the test to read.
    const auto recording = home.root() / "sink.raw";
    auto recorder = test::ChildProcess::start(
        "parec", {"--raw", "--format=s16le", "--rate=44100", "--channels=1", "-d", "null.monitor", recording.string()},
        {.environment = env});
    auto recorded = [&] { return test::readFile(recording); };
    ASSERT_TRUE(test::waitUntil([&] { return recorded().size() > 8000; }, 10s)) << "the monitor records";
    EXPECT_EQ(loudest(recorded()), 0) << "silence before anything plays";

    test::LogCapture capture;
    Moments moments;
    Sounds sounds(moments, defaults);
    Date at = Date::now();
    auto announce = [&] { moments.announce(Moment::gateArrived, std::nullopt, at = at.addingSeconds(2)); };

    // No sound keys stored: the own needs-you sound plays, and its samples reach the sink.
    const size_t silenceEnds = recorded().size();
    announce();
    ASSERT_TRUE(test::waitUntil([&] { return newStreams() == 1; }, 10s)) << events.output();
    ASSERT_TRUE(test::waitUntil([&] { return loudest(recorded().substr(silenceEnds)) > 1000; }, 15s))
        << "the sound's samples reach the sink";
    EXPECT_TRUE(capture.contains("sound", "needsYou played \u00b7 CorvaneNeedsYou"));
    pause(Sounds::length("CorvaneNeedsYou") + 0.2);

    // Switched off: nothing.
    defaults.set("feel.sounds", "off");
    announce();
    pause(1.5);
    EXPECT_EQ(newStreams(), 1u);

    // A chosen theme sound plays its mapped file.
    defaults.set("feel.sounds", "important");
    defaults.set("agents.gateSoundName", "Glass");
    announce();
    ASSERT_TRUE(test::waitUntil([&] { return newStreams() == 2; }, 10s)) << events.output();
    auto streams = test::ChildProcess::run("pactl", {"list", "sink-inputs"}, {.environment = env});
    EXPECT_NE(streams.out.find("/usr/share/sounds/freedesktop/stereo/complete.oga"), std::string::npos) << streams.out;
    pause(Sounds::length("Glass") + 0.2);

    // A choice that looks like a path plays nothing.
    defaults.set("agents.gateSoundName", "../../tmp/x");
    announce();
    pause(1.5);
    EXPECT_EQ(newStreams(), 2u);
    EXPECT_TRUE(capture.contains("sound", "no sound file for ../../tmp/x"));
}

}  // namespace
}  // namespace corvane
