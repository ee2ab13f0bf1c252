// The sound models against a private PulseAudio server, with real streams playing into it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusConnection>
#include <QObject>
#include <cmath>
#include <fstream>
#include <map>

#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"
#include "Foundation/Clock.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/MediaPlayers/MprisPlayers.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/LoopPulse.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/Sound/FakeRunningApplications.hpp"
#include "Support/StallGuard.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Gives each test a PulseAudio server of its own with two silent outputs, "null" (the default) and
// "second", and an AudioDevices connected to it. Tests change the server from outside through
// pactl and read the result back the same way, so they check what the server holds and not just
// what the model believes.
class SoundPulseTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        gate.open();
        if (!server.start()) FAIL() << server.why();
        // Must come before AudioDevices is made, which otherwise would connect to the server of
        // the session running the tests.
        home.setEnv("PULSE_SERVER", server.address());
        ASSERT_EQ(server
                      .pactl({"load-module", "module-null-sink", "sink_name=second",
                              "sink_properties=device.description=Second"})
                      .exitStatus,
                  0);
        devices = AudioDevices::pulseAudio();
        // The devices learn of the outputs in their own time; waiting for both lets a test use
        // devices()[1] straight away.
        ASSERT_TRUE(test::waitUntil([&] { return devices->isReady() && devices->outputs().size() == 2; }, 10s));
        clock = IslandClock::eventLoop(&context);
    }
    OwnerLogs gate;

    // The whole output is returned when it has no line break, since substr then runs to the end.
    std::string firstLine(const std::vector<std::string>& arguments) {
        auto run = server.pactl(arguments);
        return run.out.substr(0, run.out.find('\n'));
    }
    // The volume pactl lists for the stream of this process, as "40%".
    std::string streamVolume(pid_t pid) {
        const std::string listing = server.pactl({"list", "sink-inputs"}).out;
        // pactl prints a stream's properties below its volume, so the search finds the process id
        // first, goes back to the head of that stream's block and then forward to its volume. From
        // "front-left: 26214 /  40% / ..." it takes the text between the last space before the
        // first "%" and that sign: "40%". Only the first channel is read.
        const size_t at = listing.find("application.process.id = \"" + std::to_string(pid) + "\"");
        // A process without a stream gives "none", which tests also use to wait for a stream to
        // end.
        if (at == std::string::npos) return "none";
        const size_t block = listing.rfind("Sink Input #", at);
        const size_t volume = listing.find("Volume:", block);
        const size_t percent = listing.find('%', volume);
        const size_t start = listing.rfind(' ', percent) + 1;
        return listing.substr(start, percent - start + 1);
    }

    // Members are destroyed from the last to the first: the clock goes before the context it was
    // made with, and the devices before the server they talk to. Keep this order when adding
    // members.
    QObject context;
    test::PrivateSoundServer server;
    std::unique_ptr<AudioDevices> devices;
    std::unique_ptr<IslandClock> clock;
};

TEST_F(SoundPulseTest, SelectingSwitchesTheServersDefaultAndTheLevelFollowsIt) {
    Moments moments;
    AudioOutputModel model(*devices, *clock, &moments, nullptr);
    int routeChanges = 0;
    model.onRouteChange = [&] { ++routeChanges; };
    model.start();
    EXPECT_EQ(model.currentUID(), "null");
    ASSERT_EQ(model.devices().size(), 2u);

    // Capturing starts before the selection, so that its log line cannot be missed.
    test::LogCapture log;
    model.select(model.devices()[1]);
    ASSERT_TRUE(test::waitUntil([&] { return log.contains("moment", "picked"); }));
    EXPECT_EQ(firstLine({"get-default-sink"}), "second");
    EXPECT_EQ(model.currentDeviceName(), "Second");
    // Counted from before start(), so a call made by the start itself would show up here as a
    // second one.
    EXPECT_EQ(routeChanges, 1);

    // The level and mute are the new default's: a change on the old output is not.
    server.pactl({"set-sink-volume", "second", "35%"});
    // The server keeps volumes as whole steps, so 35% does not come back as exactly 0.35; hence
    // the tolerance.
    ASSERT_TRUE(test::waitUntil([&] { return model.volume() && std::fabs(*model.volume() - 0.35f) < 0.01f; }));
    // This change must have no effect on the model. The mute on "second" is sent after it, and
    // waiting for the mute gives the earlier change time to arrive before the level is checked.
    server.pactl({"set-sink-volume", "null", "70%"});
    server.pactl({"set-sink-mute", "second", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return model.isMuted(); }));
    EXPECT_LT(std::fabs(*model.volume() - 0.35f), 0.01f);

    model.toggleMute();
    ASSERT_TRUE(test::waitUntil([&] { return !model.isMuted(); }));
    // Asked of the server, as the model's own flag would not prove that the mute was really lifted
    // there.
    EXPECT_EQ(firstLine({"get-sink-mute", "second"}), "Mute: no");

    // Switched from outside.
    server.pactl({"set-default-sink", "null"});
    ASSERT_TRUE(test::waitUntil([&] { return model.currentUID() == "null"; }));
    EXPECT_EQ(routeChanges, 2);
    // 0.7 is what "null" was given while it was not the default: the model takes the level of the
    // new default rather than carrying 0.35 over.
    EXPECT_LT(std::fabs(*model.volume() - 0.7f), 0.01f);
}

// The person's one running application: the process that plays.
std::unique_ptr<RunningApplications> playedBy(pid_t pid, const std::string& id = "tone-player",
                                              const std::string& name = "Tone") {
    return std::make_unique<test::FakeRunningApplications>(
        std::map<pid_t, RunningApp>{{pid, RunningApp{pid, id, name, "", true}}});
}

TEST_F(SoundPulseTest, ALevelHoldsAPlayingStreamAcrossAnOutputSwitchAndIsPutBack) {
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 120);
    auto player = server.play(tone);
    // The stream's own volume before any hold, and therefore what it must return to at the end.
    ASSERT_TRUE(test::waitUntil([&] { return streamVolume(player.pid()) == "100%"; }));

    DefaultsStore defaults(home.root() / "defaults.json");
    defaults.set(AppVolumeModel::kEnabledKey, true);
    // The level is saved before the model exists and setGain is not called, so the hold comes from
    // the stored settings alone.
    defaults.set(AppVolumeModel::kGainsKey, {{"tone-player", 0.4}});
    AppVolumeDiagnostics diagnostics(gate, home.root() / "appvolume.log");
    HeldVolumes held(home.root() / "held-volumes.json");
    // Opens the file anew on each call, so a wait sees lines written since the last look.
    auto readLog = [&] {
        std::ifstream in(diagnostics.file());
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    AppVolumeModel::Services services;
    services.devices = devices.get();
    services.defaults = &defaults;
    services.clock = clock.get();
    // Called whenever the model wants to know who runs. The pid is copied into the function, which
    // therefore does not depend on the player object.
    services.running = [pid = player.pid()] { return playedBy(pid); };
    services.diagnostics = &diagnostics;
    services.held = &held;
    // On the heap, so that the test can end the model while the devices and the server go on.
    auto model = std::make_unique<AppVolumeModel>(std::move(services));
    model->start();

    ASSERT_TRUE(test::waitUntil([&] { return streamVolume(player.pid()) == "40%"; })) << streamVolume(player.pid());
    // A changed volume shows only that the level was set; this line in the log shows that the hold
    // is also getting sound from the stream.
    ASSERT_TRUE(test::waitUntil([&] { return readLog().find("tone-player: delivering") != std::string::npos; }, 10s))
        << readLog();
    EXPECT_NE(readLog().find("audible: Tone[tone-player] pids=[" + std::to_string(player.pid()) + "]"),
              std::string::npos);
    EXPECT_NE(readLog().find("tone-player: tap running"), std::string::npos);

    server.pactl({"set-default-sink", "second"});
    ASSERT_TRUE(test::waitUntil([&] {
        return readLog().find("tone-player: output moved null → second, rebuilding") != std::string::npos;
    })) << readLog();
    // The hold is rebuilt for the new output, so its tap may be missing or not yet running for a
    // moment. The volume is checked only after that: a level applied on top of the held one would
    // show 16% (0.4 × 0.4).
    ASSERT_TRUE(test::waitUntil([&] { return model->tap("tone-player") && model->tap("tone-player")->isRunning(); }));
    EXPECT_TRUE(streamVolume(player.pid()) == "40%") << streamVolume(player.pid());

    model->toggleMute(AudibleApp("tone-player", {player.pid()}, "Tone"));
    // A mute is a stream volume of zero, not the server's mute flag, so it can be read the same
    // way as a level.
    ASSERT_TRUE(test::waitUntil([&] { return streamVolume(player.pid()) == "0%"; }));

    model.reset();
    // The put-back is still on its way to the server when the model is gone, so the devices get
    // time to finish before the volume is read.
    devices->settle(5s);
    // The server applies the put-back in its own time.
    EXPECT_TRUE(test::waitUntil([&] { return streamVolume(player.pid()) == "100%"; }))
        << streamVolume(player.pid()) << ": the hold ends with the model\n"
        << readLog();
}

// The server remembers the last volume of an application's stream and gives it to the next one;
// the next stream must still get exactly the application's level, not the level on top of it.
TEST_F(SoundPulseTest, EachNewStreamOfAnApplicationGetsExactlyItsLevel) {
    // This module does the remembering; the fixture loads only the null output, so the test adds
    // it before the first stream plays.
    ASSERT_EQ(server.pactl({"load-module", "module-stream-restore"}).exitStatus, 0);
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 120);

    DefaultsStore defaults(home.root() / "defaults.json");
    defaults.set(AppVolumeModel::kEnabledKey, true);
    defaults.set(AppVolumeModel::kGainsKey, {{"tone-player", 0.39}});
    AppVolumeDiagnostics diagnostics(gate, home.root() / "appvolume.log");
    HeldVolumes held(home.root() / "held-volumes.json");
    // Declared before the model, whose `running` function refers to it, so it outlives the model.
    // Each round replaces its content with the new player's pid.
    std::map<pid_t, RunningApp> playing;
    AppVolumeModel::Services services;
    services.devices = devices.get();
    services.defaults = &defaults;
    services.clock = clock.get();
    services.running = [&playing] { return std::make_unique<test::FakeRunningApplications>(playing); };
    services.diagnostics = &diagnostics;
    services.held = &held;
    AppVolumeModel model(std::move(services));
    model.start();

    // The first round has nothing remembered and would pass either way. From the second on, a
    // level put on top of the remembered 39% would show about 15% (0.39 × 0.39).
    for (int stream = 0; stream < 5; ++stream) {
        SCOPED_TRACE(stream);
        auto player = server.play(tone);
        // The pid exists only once the player runs, so the model may meet the stream before it can
        // name its application; the wait below covers both orders.
        playing = {{player.pid(), RunningApp{player.pid(), "tone-player", "Tone", "", true}}};
        ASSERT_TRUE(test::waitUntil([&] { return streamVolume(player.pid()) == "39%"; }, 10s))
            << streamVolume(player.pid());
        // It stays there: no later pass lowers it again.
        ASSERT_TRUE(test::waitUntil([&] { return model.tap("tone-player") && model.tap("tone-player")->isRunning(); }));
        EXPECT_TRUE(streamVolume(player.pid()) == "39%") << streamVolume(player.pid());
        // The saved level must not move either: taking the remembered stream volume for a choice
        // of the person would change it.
        EXPECT_FLOAT_EQ(model.gain("tone-player"), 0.39f);
        player.stop();
        // The next round starts only when this stream is gone, so the model sees one stream at a
        // time and the next is really a new one.
        ASSERT_TRUE(test::waitUntil([&] { return streamVolume(player.pid()) == "none"; }));
    }
}

TEST_F(SoundPulseTest, AStoppedSoundServerNeverHoldsTheMainThreadAndTheLevelComesBackWhenItGoesOn) {
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 120);
    auto player = server.play(tone);
    ASSERT_TRUE(test::waitUntil([&] { return streamVolume(player.pid()) == "100%"; }));
    // The devices' own copy has the stream before the server stops.
    ASSERT_TRUE(test::waitUntil([&] {
        // pactl seeing the stream is not enough: the model asks the devices, and once the server
        // is stopped they can learn nothing new.
        const auto streams = devices->streams();
        return std::any_of(streams.begin(), streams.end(),
                           [&](const AudioStream& s) { return s.pid == player.pid() && s.runningOutput; });
    }));
    const AudibleApp app("tone-player", {player.pid()}, "Tone");

    DefaultsStore defaults(home.root() / "defaults.json");
    defaults.set(AppVolumeModel::kEnabledKey, true);
    defaults.set(AppVolumeModel::kGainsKey, {{"tone-player", 0.4}});
    AppVolumeDiagnostics diagnostics(gate, home.root() / "appvolume.log");
    HeldVolumes held(home.root() / "held-volumes.json");
    auto readLog = [&] {
        std::ifstream in(diagnostics.file());
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Counts how often a text stands in the log, so the test can tell one opening from a repeated
    // one.
    auto count = [&](const std::string& text) {
        const std::string log = readLog();
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
        return found;
    };
    int back = 0;  // openings come back on the main thread
    AppVolumeModel::Services services;
    services.devices = devices.get();
    services.defaults = &defaults;
    services.clock = clock.get();
    services.running = [pid = player.pid()] { return playedBy(pid); };
    services.diagnostics = &diagnostics;
    services.held = &held;
    // Runs the opening through BlockingWork and the function it returns back on the main thread.
    // `back` rises only after that function has run, so a test that waits for it sees the opening
    // fully dealt with.
    services.offload = [&back](std::function<std::function<void()>()> work) {
        BlockingWork::run(nullptr, std::move(work), [&back](std::function<void()> then) {
            then();
            ++back;
        });
    };
    auto model = std::make_unique<AppVolumeModel>(std::move(services));

    // A stopped process keeps its connections open: a call that waits for an answer hangs instead
    // of failing. Until the server goes on, the test itself must not use pactl or streamVolume,
    // which would hang as well.
    ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
    // Should the listening open on the main thread after all, the server goes on after the wait a test gives a 3 s
    // event, so that the test fails on the gap instead of hanging; a start slowed by a loaded machine does not see it
    // go on.
    test::StallGuard guard(test::patience(3s), [&] { ::kill(server.pid(), SIGCONT); });
    test::LoopPulse pulse;
    model->start();
    // Fifty ticks of 20 ms take about a second, so the main loop has to keep turning well after
    // start() has returned.
    const bool turned = test::waitUntil([&] { return pulse.ticks >= 50; }, 5s);
    // Everything seen while the server is stopped is copied here and checked only after it goes
    // on. An ASSERT that fails leaves the test at once and would leave the server stopped for the
    // cleanup.
    const qint64 longest = pulse.longest;
    const std::string whileStopped = readLog();
    const bool opening = model->tap("tone-player") && model->tap("tone-player")->isOpening();
    // Ended before the server is woken on purpose, so the guard cannot act later, when the test
    // stops the server a second time.
    guard.end();
    ASSERT_EQ(::kill(server.pid(), SIGCONT), 0);
    EXPECT_TRUE(turned);
    // A tick is due every 20 ms; a wait for the stopped server would hold the thread until the
    // watchdog lets the server go on, many seconds later.
    EXPECT_LT(longest, 1000) << "the main thread waited for the stopped server";
    EXPECT_TRUE(opening);
    // The model finds the stream in the devices' own copy, so it gets as far as choosing what to
    // hold without an answer from the server.
    EXPECT_NE(whileStopped.find("tone-player: pids [" + std::to_string(player.pid()) + "] → 1 stream(s)"),
              std::string::npos)
        << whileStopped;
    EXPECT_EQ(whileStopped.find("tone-player: tap running"), std::string::npos) << "nothing is held while stopped";

    // Once it goes on, the listening comes back and the level holds the stream.
    ASSERT_TRUE(test::waitUntil([&] { return streamVolume(player.pid()) == "40%"; }, 10s)) << readLog();
    // Exactly one: the opening that waited goes on by itself, with no second one started beside
    // it.
    ASSERT_TRUE(test::waitUntil([&] { return count("tone-player: delivering") == 1; }, 10s)) << readLog();
    EXPECT_TRUE(model->failures().empty());
    EXPECT_EQ(back, 1);

    // A hold let go before its listening comes back drops it: nothing is held, and its listening
    // stream goes away.
    ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
    // Full volume needs no hold, so 1.0 lets go of the first one, 0.6 opens a new one and the last
    // 1.0 lets go of that while its opening is still waiting. The event loop does not run in
    // between, so no result can slip in, and `reopening` must be read before the last call.
    model->setGain(1.0f, app);
    model->setGain(0.6f, app);
    const bool reopening = model->tap("tone-player") && model->tap("tone-player")->isOpening();
    model->setGain(1.0f, app);
    ASSERT_EQ(::kill(server.pid(), SIGCONT), 0);
    EXPECT_TRUE(reopening);
    // The second opening still comes back although nobody wants it any more; only then does it
    // mean something that there is no tap.
    ASSERT_TRUE(test::waitUntil([&] { return back == 2; }, 10s));
    EXPECT_EQ(model->tap("tone-player"), nullptr);
    // Still the one line from the first hold: the dropped opening did not get as far as running.
    EXPECT_EQ(count("tone-player: tap running"), 1u) << readLog();
    EXPECT_TRUE(test::waitUntil([&] { return streamVolume(player.pid()) == "100%"; }, 10s));
    EXPECT_TRUE(test::waitUntil(
        [&] {
            // Listening shows up on the server as a source output. One left behind would go on
            // recording the player after the hold is gone.
            return server.pactl({"list", "source-outputs"}).out.find("media.name = \"Corvane level\"") ==
                   std::string::npos;
        },
        10s));
    // A hold given up on purpose is not reported as a failure.
    EXPECT_TRUE(model->failures().empty());
}

// Covers a player with a volume of its own on the session bus. The level goes to the player over
// MPRIS, the server's stream stays at 100%, and no tap is opened, unlike in the tests above.
TEST_F(SoundPulseTest, APlayerIsHeldAtItsOwnVolumeWhileItsStreamStaysFull) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.why();
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 120);
    // mpv gets only the private bus and the private server, and no configuration of the person.
    // The loop keeps it playing for as long as the test needs, and the script is what puts it on
    // the bus.
    auto mpv = test::ChildProcess::start(
        "/usr/bin/mpv",
        {"--no-config", "--no-video", "--ao=pulse", "--volume=100", "--loop-file=inf",
         "--script=/etc/mpv/scripts/mpris.so", tone.string()},
        {.environment = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}, {"PULSE_SERVER", server.address()}},
         .output = test::ChildOutput::discard,
         .errors = test::ChildOutput::discard});
    ASSERT_TRUE(test::waitUntil([&] { return streamVolume(mpv.pid()) == "100%"; }, 15s));
    // Asks the player itself, independent of the model's connection. playerctl prints more
    // decimals than needed, so the first four characters are compared, as in "1.00".
    auto playerctl = [&] {
        return test::ChildProcess::run("/usr/bin/playerctl", {"-p", "mpv", "volume"},
                                       {.environment = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}});
    };
    ASSERT_TRUE(test::waitUntil([&] { return playerctl().out.substr(0, 4) == "1.00"; })) << playerctl().out;

    {
        auto connection =
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("levels"));
        ASSERT_TRUE(connection.isConnected());
        MprisPlayers players(connection, nullptr, nullptr, Clock::steady());
        // The model can set the player's own volume only once the player on the bus is matched to
        // the application "mpv", so the model is made after that.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto application = players.application(MediaPlayerKind::otherPlayer);
            return application && application->appId == std::optional<std::string>("mpv");
        }));

        DefaultsStore defaults(home.root() / "defaults.json");
        defaults.set(AppVolumeModel::kEnabledKey, true);
        // A level saved as if for a stream. Starting with a player on the bus hands it over: the
        // player is set to 0.30, the entry leaves the saved levels, and "mpv" is noted as carried
        // over.
        defaults.set(AppVolumeModel::kGainsKey, {{"mpv", 0.3}});
        AppVolumeDiagnostics diagnostics(gate, home.root() / "appvolume.log");
        HeldVolumes held(home.root() / "held-volumes.json");
        AppVolumeModel::Services services;
        services.devices = devices.get();
        services.defaults = &defaults;
        services.clock = clock.get();
        services.running = [pid = mpv.pid()] { return playedBy(pid, "mpv", "mpv"); };
        services.diagnostics = &diagnostics;
        services.held = &held;
        // The one service the other tests leave out; it gives the model access to the player's own
        // volume.
        services.players = &players;
        AppVolumeModel model(std::move(services));
        model.start();

        ASSERT_TRUE(test::waitUntil([&] { return playerctl().out.substr(0, 4) == "0.30"; }, 10s)) << playerctl().out;
        EXPECT_FALSE(defaults.value(AppVolumeModel::kGainsKey)->contains("mpv"));
        EXPECT_EQ(defaults.value(AppVolumeModel::kPlayersCarriedOverKey), nlohmann::json({"mpv"}));
        EXPECT_TRUE(model.isAudible("mpv"));
        // Audible without a tap: the application still counts as playing, but its stream is left
        // alone. Holding both would lower the sound twice.
        EXPECT_EQ(model.tap("mpv"), nullptr);
        EXPECT_EQ(streamVolume(mpv.pid()), "100%");

        // A level from the slider reaches the player; a mute silences the player, not its stream.
        model.setGain(0.55f, AudibleApp("mpv", {mpv.pid()}, "mpv"));
        ASSERT_TRUE(test::waitUntil([&] { return playerctl().out.substr(0, 4) == "0.55"; })) << playerctl().out;
        model.toggleMute(AudibleApp("mpv", {mpv.pid()}, "mpv"));
        ASSERT_TRUE(test::waitUntil([&] { return playerctl().out.substr(0, 4) == "0.00"; })) << playerctl().out;
        // The mute sets the player to 0.00 but does not replace the chosen level, so 0.55 is still
        // known for when the mute is lifted.
        EXPECT_FLOAT_EQ(model.gain("mpv"), 0.55f);
        EXPECT_EQ(streamVolume(mpv.pid()), "100%");
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("levels"));
}

}  // namespace
}  // namespace corvane
