// The now-playing model over MPRIS on a private session bus, against a real mpv (with its MPRIS
// plugin) and a stand-in for Spotify's client.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "Foundation/Clock.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/MediaPlayers/MprisPlayers.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Kind = MediaPlayerKind;

// SetUp checks that this plugin exists, so a machine without it fails there with a clear message
// instead of in a long wait for a player that never reaches the bus.
const char* const kMprisPlugin = "/usr/lib/mpv-mpris/mpris.so";

// A three-minute 440 Hz tone, 8 kHz 8-bit mono, whose RIFF INFO tags give a title and an artist.
void writeTone(const std::filesystem::path& path) {
    // 8000 * 180 gives 1,440,000 samples of one byte each, so the file lasts exactly 180 seconds.
    // The tests compare lengths and a clamped seek with that number.
    const uint32_t rate = 8000, samples = rate * 180;
    // Builds one RIFF chunk: a four-letter tag, a 32-bit size and the body. The size is taken
    // after an odd body has been padded, so "Tone" with its closing zero, five bytes, is written
    // as six with the size 6. The size bytes are copied as they lie in memory, which matches
    // RIFF's order on a little-endian machine.
    auto chunk = [](const std::string& tag, std::string body) {
        if (body.size() % 2) body.push_back('\0');
        const uint32_t size = uint32_t(body.size());
        return tag + std::string(reinterpret_cast<const char*>(&size), 4) + body;
    };
    // The argument's type decides how many bytes are written, so the casts at the callers are part
    // of the file layout.
    auto field = [](auto value) { return std::string(reinterpret_cast<const char*>(&value), sizeof(value)); };
    // In order: PCM, one channel, samples per second, bytes per second, bytes per frame, bits per
    // sample. The two rates are equal because a frame is a single byte.
    const std::string format =
        field(uint16_t(1)) + field(uint16_t(1)) + field(rate) + field(rate) + field(uint16_t(1)) + field(uint16_t(8));
    std::string data(samples, '\0');
    // Eight-bit WAV samples are unsigned with silence at 128, so an amplitude of 60 keeps the
    // values between 68 and 188, clear of overflow.
    for (uint32_t i = 0; i < samples; ++i) data[i] = char(128 + int(60 * std::sin(2 * M_PI * 440 * i / rate)));
    // A string made from a literal loses its terminator, so the zero that ends each tag text is
    // added by hand.
    const std::string info =
        "INFO" + chunk("INAM", std::string("Tone") + '\0') + chunk("IART", std::string("Generator") + '\0');
    const std::string body = "WAVE" + chunk("fmt ", format) + chunk("LIST", info) + chunk("data", data);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before a player opens it. The RIFF size counts "WAVE" and the chunks, but not the eight
    // bytes in front of them.
    std::ofstream(path, std::ios::binary) << "RIFF" << field(uint32_t(body.size())) << body;
}

// Gives each test its own bus, tone, player list and defaults store. The model is left to
// startModel, so a test can launch its players first.
class MediaWidgetBusTest : public test::IsolatedTest {
protected:
    // The steps build on each other: Qt needs its application object for D-Bus, and the bus has an
    // address only once it runs. A failed ASSERT here skips the test body but not TearDown, which
    // therefore has to cope with pointers that are still null.
    void SetUp() override {
        test::ensureApplication();
        ASSERT_TRUE(bus.start()) << bus.why();
        ASSERT_TRUE(std::filesystem::exists(kMprisPlugin)) << "mpv-mpris is not installed";
        tone = home.root() / "tone.wav";
        writeTone(tone);
        // Qt keeps connections by name and hands back an existing one for a name in use, so
        // TearDown must release "media-test" or the next test in this process would get the old
        // bus.
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("media-test")));
        ASSERT_TRUE(connection->isConnected());
        installed = InstalledApplications::fromDesktopEntries();
        players = std::make_unique<MprisPlayers>(*connection, nullptr, installed.get(), Clock::steady());
        // The first listing of players arrives through the event loop; waiting for it lets every
        // test begin from a known list.
        ASSERT_TRUE(test::waitUntil([&] { return players->hasListed(); }));
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
        clockContext = std::make_unique<QObject>();
        clock = IslandClock::eventLoop(clockContext.get());
    }
    // Takes things down in the reverse order of use: the model works on the players, and the
    // players on the connection. The name is released last.
    void TearDown() override {
        model.reset();
        players.reset();
        connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("media-test"));
    }

    // Puts a child on the private bus, so players on the desktop's own session are neither seen
    // nor controlled.
    test::EnvironmentChanges onBus() const { return {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}; }

    test::ChildProcess startMpv(bool paused) {
        // No user settings are read and no sound device is needed. Keeping mpv open at the end of
        // the file matters to the test that seeks past it, since mpv would otherwise quit.
        std::vector<std::string> arguments{"--no-config", "--no-video", "--ao=null", "--keep-open=yes",
                                           std::string("--script=") + kMprisPlugin};
        if (paused) arguments.push_back("--pause");
        arguments.push_back(tone.string());
        return test::ChildProcess::start(
            "mpv", arguments,
            {.environment = onBus(), .output = test::ChildOutput::discard, .errors = test::ChildOutput::discard});
    }
    test::ChildProcess startSpotifyStandIn() {
        const auto tmpl = std::filesystem::path(CORVANE_FAKES_DIR) / "spotify-mpris.py";
        return test::ChildProcess::start(
            "/usr/bin/python3", {"-m", "dbusmock", "--session", "--template", tmpl.string()},
            {.environment = onBus(), .output = test::ChildOutput::discard, .errors = test::ChildOutput::discard});
    }
    std::string playerctl(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{"-p", "mpv"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const auto run = test::ChildProcess::run("playerctl", all, {.environment = onBus()});
        std::string out = run.out;
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }
    // Empty or unreadable output becomes 0, so within a wait a failed call just means another try.
    double mpvPosition() { return std::atof(playerctl({"position"}).c_str()); }

    MediaWidgetModel& startModel() {
        model = std::make_unique<MediaWidgetModel>(*players, *defaults, *clock);
        model->start();
        return *model;
    }
    // Whether the model shows the player's track in that playing state; for mpv, once it has
    // loaded the tone (before that it names the file and gives no length).
    bool shows(Kind player, bool playing) const {
        const auto& state = model->state();
        if (!state || state->player != player || state->isPlaying != playing) return false;
        return player != Kind::otherPlayer || (state->title == "Tone" && state->duration > 0);
    }

    // Members are destroyed from the bottom up, so the bus outlives whatever TearDown leaves, and
    // the clock goes before the object it was made with.
    test::PrivateBus bus;
    std::filesystem::path tone;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<InstalledApplications> installed;
    std::unique_ptr<MprisPlayers> players;
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<QObject> clockContext;
    std::unique_ptr<IslandClock> clock;
    std::unique_ptr<MediaWidgetModel> model;
};

TEST_F(MediaWidgetBusTest, ReadsMpvAndPausesItWithTogglePlay) {
    auto mpv = startMpv(false);
    startModel();
    ASSERT_TRUE(test::waitUntil([&] { return shows(Kind::otherPlayer, true); }));
    const auto& state = *model->state();
    EXPECT_EQ(state.title, "Tone");
    EXPECT_EQ(state.artist, "Generator");
    EXPECT_NEAR(state.duration, 180, 0.01);
    EXPECT_GE(state.position, 0);
    // Named by its desktop entry, once mpv has told which entry is its own.
    EXPECT_TRUE(test::waitUntil([&] { return model->playerName(Kind::otherPlayer) == "mpv Media Player"; }));
    EXPECT_TRUE(model->islandPlaying());

    // The model flips its own state inside this call; the wait on playerctl then proves that the
    // command reached mpv too.
    model->send(MediaCommand::togglePlay());
    EXPECT_FALSE(model->state()->isPlaying);  // at once, before mpv answers
    EXPECT_TRUE(test::waitUntil([&] { return playerctl({"status"}) == "Paused"; }));
    // The refresh after the command finds mpv paused and stamps the pause.
    EXPECT_TRUE(test::waitUntil([&] { return model->pausedAt().has_value(); }));
    EXPECT_TRUE(shows(Kind::otherPlayer, false));
}

TEST_F(MediaWidgetBusTest, PlaybackChangesArriveAsNotifications) {
    auto mpv = startMpv(false);
    startModel();
    ASSERT_TRUE(test::waitUntil([&] { return shows(Kind::otherPlayer, true); }));
    // A second view of the bus counts the players' news, so the change is seen to come from a
    // notification and not from the poll.
    MprisPlayers watcher(*connection, nullptr, nullptr, Clock::steady());
    int news = 0;
    watcher.onPlaybackChanged = [&] { ++news; };
    // Sent past the model, so the model can learn of it only from the bus. The one-second limits
    // are shorter than the five seconds between polls.
    playerctl({"pause"});
    ASSERT_TRUE(test::waitUntil([&] { return news > 0; }, 1s));
    EXPECT_TRUE(test::waitUntil([&] { return !model->islandPlaying(); }, 1s));
    playerctl({"play"});
    EXPECT_TRUE(test::waitUntil([&] { return model->islandPlaying(); }, 1s));
}

// mpv starts paused so that its position does not drift and can be compared with the target
// exactly.
TEST_F(MediaWidgetBusTest, SeekMovesMpvAndHoldsTheShownPositionUntilItAgrees) {
    auto mpv = startMpv(true);
    startModel();
    ASSERT_TRUE(test::waitUntil([&] { return shows(Kind::otherPlayer, false); }));
    // While the seek is pending every state shown sits at the target (mpv is paused).
    bool heldOff = false;
    QObject::connect(model.get(), &MediaWidgetModel::stateChanged, [&] {
        // Looks at every state as it is signalled, not just the last. Once the seek is confirmed
        // the check stops, because the state then carries mpv's own figure, which may be slightly
        // off 42.
        if (model->pendingSeek() && model->state() && std::abs(model->state()->position - 42) > 1e-9) heldOff = true;
    });
    model->seek(42);
    // The event loop has not run since the seek, so this 42 comes from the model and not from mpv.
    EXPECT_DOUBLE_EQ(model->displayPosition(Date::now()), 42);
    ASSERT_TRUE(model->pendingSeek());
    EXPECT_TRUE(test::waitUntil([&] { return std::abs(mpvPosition() - 42) < 0.5; }));
    // mpv's own report confirms the seek, well before the four seconds of patience.
    EXPECT_TRUE(test::waitUntil([&] { return !model->pendingSeek(); }, 2s));
    EXPECT_FALSE(heldOff);
    EXPECT_NEAR(model->state()->position, 42, 0.5);
}

TEST_F(MediaWidgetBusTest, ASeekPastTheEndSendsTheLength) {
    auto mpv = startMpv(true);
    startModel();
    ASSERT_TRUE(test::waitUntil([&] { return shows(Kind::otherPlayer, false); }));
    model->seek(1000);
    ASSERT_TRUE(model->pendingSeek());
    // 1000 is cut to the track's length of 180 before it is kept as the target.
    EXPECT_DOUBLE_EQ(model->pendingSeek()->target, 180);
    // mpv, kept open, stops at its last frame.
    EXPECT_TRUE(test::waitUntil([&] { return mpvPosition() > 179; }));
}

TEST_F(MediaWidgetBusTest, SpotifyWinsTiesAndAPlayingPlayerBeatsAPausedOne) {
    auto spotify = startSpotifyStandIn();
    auto mpv = startMpv(true);
    startModel();
    // Both players must be known before the tie means anything; otherwise Spotify might be shown
    // merely because mpv had not appeared yet.
    ASSERT_TRUE(test::waitUntil([&] { return model->runningPlayers().size() == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return shows(Kind::spotify, false); }));
    EXPECT_EQ(model->state()->title, "Never Heard");
    EXPECT_EQ(model->state()->artist, "The Stand-ins");
    EXPECT_DOUBLE_EQ(model->state()->duration, 215);
    EXPECT_DOUBLE_EQ(model->state()->position, 12.5);
    EXPECT_EQ(model->state()->artworkURL, std::optional<std::string>("https://i.scdn.co/image/ab67616d0000b273"));

    playerctl({"play"});
    EXPECT_TRUE(test::waitUntil([&] { return shows(Kind::otherPlayer, true); }));
    playerctl({"pause"});
    EXPECT_TRUE(test::waitUntil([&] { return shows(Kind::spotify, false); }));
}

TEST_F(MediaWidgetBusTest, QuittingMpvRemembersItsTrackUntilItPlaysAgain) {
    auto mpv = startMpv(false);
    startModel();
    ASSERT_TRUE(test::waitUntil([&] { return shows(Kind::otherPlayer, true); }));
    // Its desktop entry is read once it is seen; the remembered track keeps it.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto application = players->application(Kind::otherPlayer);
        return application && application->appId;
    }));
    model->refresh();
    mpv.stop();
    ASSERT_TRUE(test::waitUntil([&] { return model->dormant().has_value(); }));
    // Taken after the model noticed, so it is a little later than the stored time; the two seconds
    // of tolerance below cover the gap.
    const Date quit = Date::now();
    EXPECT_FALSE(model->state());

    const auto stored = defaults->data(MediaWidgetModel::kDormantKey);
    ASSERT_TRUE(stored);
    const auto object = nlohmann::json::parse(*stored);
    // The stored form of otherPlayer is this string. Renaming it would leave tracks that were
    // stored earlier unreadable.
    EXPECT_EQ(object.at("player"), "appleMusic");
    EXPECT_EQ(object.at("title"), "Tone");
    EXPECT_EQ(object.at("artist"), "Generator");
    EXPECT_EQ(object.at("desktopEntry"), "mpv");
    // The stored time counts seconds from 2001, not from 1970, hence the subtraction.
    EXPECT_NEAR(object.at("since").get<double>(), quit.secondsSince1970 - kSecondsFrom1970To2001, 2);

    auto again = startMpv(false);
    EXPECT_TRUE(test::waitUntil([&] { return !defaults->contains(MediaWidgetModel::kDormantKey); }));
    EXPECT_FALSE(model->dormant());
    EXPECT_TRUE(test::waitUntil([&] { return shows(Kind::otherPlayer, true); }));
}

}  // namespace
}  // namespace corvane
