// The players over MPRIS on a private session bus: what a fetch reads, when it is a refusal, a
// player that never answers, and how a seek reaches the player.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <sstream>

#include "Foundation/Clock.hpp"
#include "Platform/MediaPlayers/MprisPlayers.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Fakes/FakeWindowSystem.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Kind = MediaPlayerKind;

// Each test has its own bus, home folder and players. A test calls startBus first, then starts the
// player processes it needs, and waits for the players to see them.
class MprisPlayersTest : public test::IsolatedTest {
protected:
    // Takes options, and so is called by the test and not by SetUp: some tests need a bus that
    // refuses calls to certain names.
    void startBus(test::PrivateBus::Options options = {}) {
        test::ensureApplication();
        ASSERT_TRUE(bus.start(options)) << bus.why();
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("mpris-test")));
        ASSERT_TRUE(connection->isConnected());
        players = std::make_unique<MprisPlayers>(*connection, &windows, nullptr, Clock::steady());
    }
    void TearDown() override {
        // The players use the connection, so they go first, then the handle, then the name. Every
        // test here connects as "mpris-test", and a connection still registered under that name
        // would be handed back to the next test with the old bus behind it.
        players.reset();
        connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test"));
    }
    test::ChildOptions onBus() const {
        return {.environment = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}},
                .output = test::ChildOutput::discard,
                .errors = test::ChildOutput::discard};
    }
    // The Spotify stand-in with template parameters (JSON), its calls logged.
    test::ChildProcess startSpotify(const std::string& parameters = "{}") {
        const auto tmpl = std::filesystem::path(CORVANE_FAKES_DIR) / "spotify-mpris.py";
        return test::ChildProcess::start("/usr/bin/python3",
                                         {"-m", "dbusmock", "--session", "-l", callLog().string(), "--template",
                                          tmpl.string(), "--parameters", parameters},
                                         onBus());
    }
    std::filesystem::path callLog() const { return home.root() / "spotify-calls.log"; }
    // Reads the log afresh at each call; a log that does not exist yet reads as empty.
    std::string calls() const {
        std::ifstream in(callLog());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Turns the callback into a return value, empty if no answer came within `patience`. The
    // default of 5 s leaves room for the two seconds after which a silent player counts as
    // nothing.
    std::optional<MediaFetch> fetch(Kind kind, std::chrono::milliseconds patience = 5s) {
        std::optional<MediaFetch> fetched;
        players->fetch(kind, [&](MediaFetch answer) { fetched = std::move(answer); });
        test::waitUntil([&] { return fetched.has_value(); }, patience);
        return fetched;
    }
    // True means that the players reported the command finished. That includes giving up on a
    // silent player, so it does not show that the command took effect.
    bool send(Kind kind, const MediaCommand& command) {
        bool done = false;
        players->send(kind, command, [&] { done = true; });
        return test::waitUntil([&] { return done; });
    }

    // mpv with its MPRIS plug-in, idle, at its own volume `volume`, playing into nothing.
    test::ChildProcess startMpv(const std::string& volume = "100") {
        // With nothing to play, mpv would exit at once without --idle; --no-config keeps the
        // settings of the machine's user out.
        return test::ChildProcess::start("/usr/bin/mpv",
                                         {"--no-config", "--idle=yes", "--no-video", "--ao=null", "--volume=" + volume,
                                          "--script=/etc/mpv/scripts/mpris.so"},
                                         onBus());
    }
    std::optional<MediaPlayers::VolumeAnswer> volume(Kind kind) {
        std::optional<MediaPlayers::VolumeAnswer> answer;
        players->volume(kind, [&](MediaPlayers::VolumeAnswer given) { answer = given; });
        test::waitUntil([&] { return answer.has_value(); });
        return answer;
    }
    std::optional<MediaPlayers::VolumeAnswer> setVolume(Kind kind, double level) {
        std::optional<MediaPlayers::VolumeAnswer> answer;
        players->setVolume(kind, level, [&](MediaPlayers::VolumeAnswer given) { answer = given; });
        test::waitUntil([&] { return answer.has_value(); });
        return answer;
    }

    // The bus and the fake windows are declared before the players, so they outlive them when the
    // members are destroyed in reverse order.
    test::PrivateBus bus;
    test::FakeWindowSystem windows;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<MprisPlayers> players;
};

TEST_F(MprisPlayersTest, ReadsTheTrackOfAPlayer) {
    startBus();
    auto spotify = startSpotify();
    ASSERT_TRUE(test::waitUntil([&] { return players->isRunning(Kind::spotify); }));
    // Spotify has a kind of its own and does not count as the other player as well.
    EXPECT_FALSE(players->isRunning(Kind::otherPlayer));
    const auto fetched = fetch(Kind::spotify);
    ASSERT_TRUE(fetched);
    const auto* state = fetched->state();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->player, Kind::spotify);
    EXPECT_FALSE(state->isPlaying);
    EXPECT_EQ(state->title, "Never Heard");
    EXPECT_EQ(state->artist, "The Stand-ins");
    EXPECT_EQ(state->artworkURL, std::optional<std::string>("https://i.scdn.co/image/ab67616d0000b273"));
    // Position and duration are in seconds, while MPRIS gives microseconds: 12500000 there is 12.5
    // here.
    EXPECT_DOUBLE_EQ(state->position, 12.5);
    EXPECT_DOUBLE_EQ(state->duration, 215);
    EXPECT_EQ(fetch(Kind::otherPlayer), MediaFetch::nothing());
    // The application's id and name may come in after the fetch has been answered, so they are
    // polled.
    EXPECT_TRUE(test::waitUntil([&] {
        const auto application = players->application(Kind::spotify);
        return application && application->appId == std::optional<std::string>("spotify") &&
               application->name == std::optional<std::string>("Spotify");
    }));

    // Quitting is heard.
    bool heard = false;
    // Set only now, when the launch has already been seen, so that it is the quit that sets
    // `heard`.
    players->onLaunchedOrQuit = [&] { heard = true; };
    spotify.stop();
    EXPECT_TRUE(test::waitUntil([&] { return heard && !players->isRunning(Kind::spotify); }));
    EXPECT_EQ(fetch(Kind::spotify), MediaFetch::nothing());
}

TEST_F(MprisPlayersTest, ALengthBeyondADayReadsAsUnknown) {
    startBus();
    // Each row is a length in microseconds and the seconds expected. 86400000000 is exactly one
    // day and is kept as 86400; one microsecond more reads as 0, and so do the largest integer and
    // a negative length.
    const std::pair<long long, double> rows[] = {
        {std::numeric_limits<long long>::max(), 0}, {86400000001LL, 0}, {86400000000LL, 86400}, {-5, 0}};
    for (const auto& [micros, expected] : rows) {
        SCOPED_TRACE(micros);
        auto spotify = startSpotify("{\"Length\": " + std::to_string(micros) + "}");
        ASSERT_TRUE(test::waitUntil([&] { return players->isRunning(Kind::spotify); }));
        const auto fetched = fetch(Kind::spotify);
        ASSERT_TRUE(fetched && fetched->state());
        // An unusable length costs the duration alone; the rest of the reading stands.
        EXPECT_EQ(fetched->state()->title, "Never Heard");
        EXPECT_DOUBLE_EQ(fetched->state()->duration, expected);
        spotify.stop();
        // Waits for the old player to leave the bus. Otherwise the next round's isRunning could be
        // answered by this one, with the previous length.
        ASSERT_TRUE(test::waitUntil([&] { return !players->isRunning(Kind::spotify); }));
    }
}

TEST_F(MprisPlayersTest, OnlyAnAccessDeniedAnswerIsARefusal) {
    // The name still appears on the bus, so the player counts as running although calls to it are
    // denied. That is what sets a refusal apart from a player that is not there.
    startBus({.refusedNames = {"org.mpris.MediaPlayer2.spotify"}});
    auto spotify = startSpotify();
    ASSERT_TRUE(test::waitUntil([&] { return players->isRunning(Kind::spotify); }));
    EXPECT_EQ(fetch(Kind::spotify), MediaFetch::refused());
}

TEST_F(MprisPlayersTest, APlayerThatNeverAnswersCountsAsNothingAfterTwoSeconds) {
    startBus();
    // Owns a player's name and never reads its messages.
    auto stuck = test::ChildProcess::start(
        "/usr/bin/python3",
        {"-c",
         "import dbus, time\nbus = dbus.SessionBus()\nbus.request_name('org.mpris.MediaPlayer2.stuck')\n"
         "time.sleep(600)\n"},
        onBus());
    ASSERT_TRUE(test::waitUntil([&] { return players->isRunning(Kind::otherPlayer); }));
    const auto asked = std::chrono::steady_clock::now();
    // The patience and the check below bracket the timeout: the answer has to come after at least
    // 1.9 s and within about 2.5 s.
    const auto fetched = fetch(Kind::otherPlayer, 2500ms);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(*fetched, MediaFetch::nothing());
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 1900ms);

    // Commands to it give up the same way.
    EXPECT_TRUE(send(Kind::otherPlayer, MediaCommand::togglePlay()));
}

TEST_F(MprisPlayersTest, SeeksByTrackIdElseByOffsetAndOnlyWhenThePlayerCanSeek) {
    struct Case {
        const char* name;
        const char* parameters;
        double target;
        std::optional<std::string> expected;  // the call that reaches the player
    };
    const Case cases[] = {
        {"to a position in the track", "{}", 20, "SetPosition \"/com/spotify/track/4uLU6hMCjMI75M1A2tKUQC\" 20000000"},
        {"without a track id, by the offset from where it is", "{\"NoTrackId\": true}", 20, "Seek 7500000"},
        {"a player that cannot seek", "{\"CanSeek\": false}", 20, std::nullopt},
        {"a target that is not a number", "{}", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    startBus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before the player starts, so that the log holds this round's calls and a " Next"
        // from the round before cannot end the wait early.
        std::filesystem::remove(callLog());
        auto spotify = startSpotify(c.parameters);
        ASSERT_TRUE(test::waitUntil([&] { return players->isRunning(Kind::spotify); }));
        ASSERT_TRUE(fetch(Kind::spotify)->state());  // what it can do is learnt from a reading
        ASSERT_TRUE(send(Kind::spotify, MediaCommand::seek(c.target)));
        // A later command shows that anything sent before it has arrived.
        ASSERT_TRUE(send(Kind::spotify, MediaCommand::next()));
        ASSERT_TRUE(test::waitUntil([&] { return calls().find(" Next") != std::string::npos; }));
        const std::string log = calls();
        if (c.expected) {
            EXPECT_NE(log.find(*c.expected), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("SetPosition"), std::string::npos) << log;
            // The leading space asks for the method name itself and keeps a longer name such as
            // CanSeek from matching.
            EXPECT_EQ(log.find(" Seek"), std::string::npos) << log;
        }
        spotify.stop();
        ASSERT_TRUE(test::waitUntil([&] { return !players->isRunning(Kind::spotify); }));
    }
}

TEST_F(MprisPlayersTest, BringsAPlayerForwardByRaiseElseByTheWindowOfItsProcess) {
    startBus();
    // The same request takes two routes: the player's own Raise method where it says it can, else
    // the window that belongs to its process.
    for (const bool canRaise : {true, false}) {
        SCOPED_TRACE(canRaise ? "raises itself" : "cannot raise itself");
        std::filesystem::remove(callLog());
        windows.activated.clear();
        auto spotify = startSpotify(canRaise ? "{\"CanRaise\": true}" : "{}");
        // The player's window is the second one and carries its process id, so taking the first in
        // the list would activate 11 and fail the test.
        windows.windows = {{11, std::nullopt, "other", "Other", "Other", ""},
                           {42, spotify.pid(), "spotify", "Spotify", "Spotify", ""}};
        ASSERT_TRUE(test::waitUntil([&] { return players->isRunning(Kind::spotify); }));
        ASSERT_TRUE(fetch(Kind::spotify)->state());
        // What the player can do is read beside its first reading.
        ASSERT_TRUE(test::waitUntil([&] { return players->application(Kind::spotify)->name.has_value(); }));
        std::optional<bool> brought;
        players->bringToFront(Kind::spotify, [&](bool done) { brought = done; });
        ASSERT_TRUE(test::waitUntil([&] { return brought.has_value(); }));
        EXPECT_TRUE(*brought);
        // The routes exclude each other: a player that raises itself leaves the windows alone, and
        // one that cannot is never sent Raise.
        if (canRaise) {
            EXPECT_NE(calls().find(" Raise"), std::string::npos) << calls();
            EXPECT_TRUE(windows.activated.empty());
        } else {
            EXPECT_EQ(calls().find(" Raise"), std::string::npos) << calls();
            EXPECT_EQ(windows.activated, std::vector<WindowSystem::WindowId>{42});
        }
        spotify.stop();
        ASSERT_TRUE(test::waitUntil([&] { return !players->isRunning(Kind::spotify); }));
    }
}

using Status = MediaPlayers::VolumeAnswer::Status;

TEST_F(MprisPlayersTest, ReadsAndSetsTheOwnVolumeOfARealPlayer) {
    startBus();
    auto mpv = startMpv();
    ASSERT_TRUE(test::waitUntil([&] { return players->isRunning(Kind::otherPlayer); }, 15s));
    // The player's application is known without a fetch, as soon as it is on the bus.
    EXPECT_TRUE(test::waitUntil([&] {
        const auto application = players->application(Kind::otherPlayer);
        return application && application->appId == std::optional<std::string>("mpv");
    }));
    // mpv's volume of 100, the default of startMpv, is 1.0 on the MPRIS scale.
    EXPECT_EQ(volume(Kind::otherPlayer), (MediaPlayers::VolumeAnswer{Status::ok, 1.0}));

    // A successful set answers ok without a level, so the new volume has to be read back.
    EXPECT_EQ(setVolume(Kind::otherPlayer, 0.3), (MediaPlayers::VolumeAnswer{Status::ok, std::nullopt}));
    const auto read = volume(Kind::otherPlayer);
    ASSERT_TRUE(read && read->volume);
    // The level has been through another process and back, so it is compared with a tolerance.
    EXPECT_NEAR(*read->volume, 0.3, 1e-6);
    // Another MPRIS client sees the same volume.
    const auto other = test::ChildProcess::run("/usr/bin/playerctl", {"-p", "mpv", "volume"},
                                               {.environment = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}});
    ASSERT_EQ(other.exitStatus, 0) << other.err;
    EXPECT_NEAR(std::stod(other.out), 0.3, 1e-6);

    // A level that is not a number is not sent; a player that does not run is a failure.
    EXPECT_EQ(setVolume(Kind::otherPlayer, std::numeric_limits<double>::quiet_NaN()), MediaPlayers::VolumeAnswer{});
    EXPECT_EQ(volume(Kind::spotify), MediaPlayers::VolumeAnswer{});
    EXPECT_EQ(setVolume(Kind::spotify, 0.5), MediaPlayers::VolumeAnswer{});
    // Read once more to show that the rejected level and the commands to the absent player left
    // this volume as it was.
    const auto still = volume(Kind::otherPlayer);
    ASSERT_TRUE(still && still->volume);
    EXPECT_NEAR(*still->volume, 0.3, 1e-6);
}

TEST_F(MprisPlayersTest, TheProcessThatOwnsAPlayersNameIsKnown) {
    startBus();
    EXPECT_FALSE(players->process(Kind::otherPlayer));
    auto mpv = startMpv();
    // The wait is for the pid and not just for an entry, since the name can be known before its
    // process is.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto process = players->process(Kind::otherPlayer);
            return process && process->pid.has_value();
        },
        15s));
    EXPECT_EQ(players->process(Kind::otherPlayer), (MediaPlayers::Process{"org.mpris.MediaPlayer2.mpv", mpv.pid()}));
    EXPECT_FALSE(players->process(Kind::spotify));
}

TEST_F(MprisPlayersTest, APlayerThatMayNotBeControlledRefusesItsVolume) {
    startBus({.refusedNames = {"org.mpris.MediaPlayer2.mpv"}});
    auto mpv = startMpv("80");
    ASSERT_TRUE(test::waitUntil([&] { return players->isRunning(Kind::otherPlayer); }, 15s));
    // The player is running, so both reading and setting must say refused, not the plain failure
    // that an absent player gives.
    EXPECT_EQ(volume(Kind::otherPlayer), (MediaPlayers::VolumeAnswer{Status::refused, std::nullopt}));
    EXPECT_EQ(setVolume(Kind::otherPlayer, 0.5), (MediaPlayers::VolumeAnswer{Status::refused, std::nullopt}));
}

TEST_F(MprisPlayersTest, ManyPlayersAreFollowedUpToTheBoundAndOnlyTheOnesThatChangedAreAskedAgain) {
    startBus();
    const auto log = home.root() / "many-players.log";
    const auto script = std::filesystem::path(CORVANE_SOURCE_DIR) / "many-players.py";
    // The script is asked for 40 players and writes to the log, which the test reads to learn who
    // was asked and how often.
    auto many = test::ChildProcess::start("/usr/bin/python3", {script.string(), "40", log.string()}, onBus());
    // Counts the log lines that begin with `what`. A longer prefix narrows the count: the
    // interface name and a space cover all players, and adding a player's name covers that one.
    const auto asked = [&](const std::string& what) {
        std::ifstream in(log);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            if (line.rfind(what, 0) == 0) ++count;
        return count;
    };
    ASSERT_TRUE(test::waitUntil([&] { return asked("ready") == 1; }, 30s));
    ASSERT_TRUE(test::waitUntil([&] { return players->playerNames().size() == MprisPlayers::kMostPlayers; }));
    // Every name was taken before "ready": the bus has told us of all before it answers this.
    const auto first = fetch(Kind::otherPlayer);
    ASSERT_TRUE(first && first->state());
    EXPECT_EQ(players->playerNames().size(), MprisPlayers::kMostPlayers);
    // The baseline after the first fetch: each followed player has been asked once, and those
    // beyond the bound not at all.
    const int playerAsks = asked("org.mpris.MediaPlayer2.Player ");
    EXPECT_EQ(playerAsks, int(MprisPlayers::kMostPlayers));

    // Again: only the followed player, whose position may have moved.
    ASSERT_TRUE(fetch(Kind::otherPlayer));
    EXPECT_EQ(asked("org.mpris.MediaPlayer2.Player "), playerAsks + 1);
    // One ask from the first fetch and one from the second make 2, so many000 is the followed
    // player.
    EXPECT_EQ(asked("org.mpris.MediaPlayer2.Player org.mpris.MediaPlayer2.many000"), 2);

    // One player says it changed: it and the followed one are asked, no other.
    bool heard = false;
    players->onPlaybackChanged = [&] { heard = true; };
    many.signal(SIGUSR1);
    ASSERT_TRUE(test::waitUntil([&] { return heard; }));
    ASSERT_TRUE(fetch(Kind::otherPlayer));
    // Three above the baseline: one from the second fetch, and two from this one, for many000 and
    // for the player that changed.
    EXPECT_EQ(asked("org.mpris.MediaPlayer2.Player "), playerAsks + 3);
    // many002 is the one that announced a change: asked in the first fetch, left out of the
    // second, asked again now.
    EXPECT_EQ(asked("org.mpris.MediaPlayer2.Player org.mpris.MediaPlayer2.many002"), 2);
}

}  // namespace
}  // namespace corvane
