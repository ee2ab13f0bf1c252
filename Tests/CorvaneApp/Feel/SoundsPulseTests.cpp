// The player with every default, against a private PulseAudio server: what reaches its null sink.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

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
    // A stream the server removes has played out.
    auto endedStreams = [&] { return count(events.output(), "Event 'remove' on sink-input"); };
    auto playing = [&] { return test::ChildProcess::run("pactl", {"list", "sink-inputs"}, {.environment = env}).out; };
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
    // Played out before the next, so that the overlap rule (on the real clock) lets each play at once.
    ASSERT_TRUE(test::waitUntil([&] { return endedStreams() == 1; }, 10s)) << events.output();

    // Switched off: nothing. The player decides as the moment comes; that nothing reached the
    // server shows as the next sound's stream being the next one there.
    defaults.set("feel.sounds", "off");
    announce();
    EXPECT_TRUE(capture.contains("sound", "needsYou silent at off"));

    // A chosen theme sound plays its mapped file.
    defaults.set("feel.sounds", "important");
    defaults.set("agents.gateSoundName", "Glass");
    announce();
    ASSERT_TRUE(test::waitUntil([&] { return newStreams() == 2; }, 10s)) << events.output();
    const std::string glass = "/usr/share/sounds/freedesktop/stereo/complete.oga";
    EXPECT_NE(playing().find(glass), std::string::npos) << "the second stream is the theme sound";
    ASSERT_TRUE(test::waitUntil([&] { return endedStreams() == 2; }, 10s)) << events.output();

    // A choice that looks like a path plays nothing: the player refuses it as the moment comes,
    // before anything is handed to the sound server, so the server has seen no stream since.
    defaults.set("agents.gateSoundName", "../../tmp/x");
    announce();
    EXPECT_TRUE(capture.contains("sound", "no sound file for ../../tmp/x"));
    EXPECT_EQ(newStreams(), 2u) << events.output();
}

}  // namespace
}  // namespace corvane
