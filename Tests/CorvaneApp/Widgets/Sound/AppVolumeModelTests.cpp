#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeEvents.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeAudioDevices.hpp"
#include "Support/Fakes/FakeMediaPlayers.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Sound/FakeRunningApplications.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using T = AudioOutputDevice::Transport;
constexpr uint32_t kFull = AudioDevices::kNormalVolume;
// The server's volume at `level`, in units of its full volume: what pactl shows as level × 100 %.
uint32_t serverVolume(double level) { return static_cast<uint32_t>(std::lround(level * kFull)); }

class AppVolumeModelTest : public test::IsolatedTest {
protected:
    AppVolumeModelTest()
        : defaults(home.root() / "defaults.json"),
          clock(Date{1'800'000'000}),
          diagnostics(gate, home.root() / "appvolume.log"),
          held(home.root() / "held-volumes.json") {
        gate.open();
        audio.outputList = {{"speakers", "Speakers", T::builtIn}, {"phones", "Headphones", T::usb}};
        audio.current = "speakers";
        audio.level = 1;
        apps[10] = RunningApp{10, "org.alpha", "Alpha", "alpha-icon", true};
        apps[20] = RunningApp{20, "org.beta", "Beta", "", true};
        apps[30] = RunningApp{30, "org.gamma", "Gamma", "", true};
        apps[40] = RunningApp{40, "tool", "tool", "", false};
        apps[50] = RunningApp{50, "corvane", "Corvane", "", true};
        apps[60] = RunningApp{60, "speech-dispatcher", "speech", "", true};
        apps[11] = apps[10];
        apps[11].pid = 11;
        apps[70] = RunningApp{70, "mpv", "mpv", "mpv", true};
    }
    void play(uint32_t index, pid_t pid, bool running = true) {
        audio.streamList.push_back({index, pid, std::nullopt, "player", running, "speakers", {kFull, kFull}});
    }
    void quiet(uint32_t index) {
        std::erase_if(audio.streamList, [&](const AudioStream& s) { return s.index == index; });
    }

    std::unique_ptr<AppVolumeModel> makeModel(bool enabled = true) {
        defaults.set(AppVolumeModel::kEnabledKey, enabled);
        AppVolumeModel::Services services;
        services.devices = &audio;
        services.defaults = &defaults;
        services.clock = &clock;
        services.running = [this] { return std::make_unique<test::FakeRunningApplications>(apps); };
        services.diagnostics = &diagnostics;
        services.held = &held;
        services.isSelf = [](const RunningApp& app) { return app.id == "corvane"; };
        services.players = &players;
        return std::make_unique<AppVolumeModel>(std::move(services));
    }

    // The log's lines without their time of day.
    std::vector<std::string> lines() const {
        std::ifstream in(diagnostics.file());
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line.substr(line.find("  ") + 2));
        return result;
    }
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(lines(), event, details...);
    }
    uint32_t volumeOf(uint32_t index) { return audio.stream(index)->channelVolumes.at(0); }
    AudibleApp alpha() const { return AudibleApp("org.alpha", {10}, "Alpha"); }
    AudibleApp mpv() const { return AudibleApp("mpv", {70}, "mpv"); }
    // mpv runs as the MPRIS player at its own volume, playing stream 7.
    void runMpv(double volume) {
        players.gives(MediaPlayerKind::otherPlayer, MediaFetch::nothing());
        players.players[MediaPlayerKind::otherPlayer].application = MediaPlayers::Application{"mpv", "mpv", "mpv"};
        players.volumes[MediaPlayerKind::otherPlayer] = volume;
        play(7, 70);
    }
    std::vector<double> writes() const {
        std::vector<double> levels;
        for (const auto& [kind, level] : players.volumeWrites) levels.push_back(level);
        return levels;
    }
    std::optional<nlohmann::json> stored(const char* key) const { return defaults.value(key); }

    test::FakeAudioDevices audio;
    DefaultsStore defaults;
    test::HandClock clock;
    OwnerLogs gate;
    AppVolumeDiagnostics diagnostics;
    HeldVolumes held;
    test::FakeMediaPlayers players;
    std::map<pid_t, RunningApp> apps;
};

TEST_F(AppVolumeModelTest, AudibleApplicationsAndTheRecentlyQuiet) {
    play(1, 10);
    play(2, 20);
    play(3, 40);         // no window of its own: a row named by its stream
    play(4, 50);         // this program
    play(5, 60);         // a system service
    play(6, 30, false);  // paused
    auto model = makeModel();
    model->start();
    ASSERT_EQ(model->apps().size(), 3u);
    EXPECT_TRUE(logged(AppVolumeEvent::audible,
                       "Alpha[org.alpha] pids=[10], Beta[org.beta] pids=[20], player[player] pids=[40]"))
        << lines().size();
    EXPECT_EQ(model->icon("org.alpha"), "alpha-icon");

    quiet(2);
    clock.advance(2);
    EXPECT_EQ(model->recentlyQuiet(), (std::vector<AudibleApp>{AudibleApp("org.beta", {20}, "Beta")}));
    const size_t count = lines().size();
    clock.advance(10);
    EXPECT_EQ(lines().size(), count) << "passes that change nothing write nothing";

    // At the next change of the list 29.9 s after going quiet it stays; 30 s or more, it goes.
    clock.advance(19.9);  // 29.9 s after it went quiet
    play(7, 30);
    model->refresh();
    EXPECT_EQ(model->recentlyQuiet().size(), 1u);
    clock.advance(0.2);  // 30.1 s
    quiet(7);
    model->refresh();
    EXPECT_TRUE(model->recentlyQuiet().size() == 1u && model->recentlyQuiet()[0].appId == "org.gamma");

    quiet(1);
    quiet(3);
    model->refresh();
    EXPECT_TRUE(logged(AppVolumeEvent::audibleNothing));
    EXPECT_EQ(model->shownSlots(4), 3);
}

TEST_F(AppVolumeModelTest, LevelsHoldTheStreamsAndPutThemBack) {
    play(1, 10);
    auto model = makeModel();
    model->start();
    EXPECT_EQ(model->tap("org.alpha"), nullptr) << "full level needs no hold";

    model->setGain(0.5f, alpha());
    ASSERT_NE(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), serverVolume(0.5));
    EXPECT_TRUE(logged(AppVolumeEvent::streams, "org.alpha", "[10]", "1", "[1]"));
    EXPECT_TRUE(logged(AppVolumeEvent::tapRunning, "org.alpha", "[1]", "speakers"));
    EXPECT_EQ(held.holds().size(), 1u);

    const size_t count = lines().size();
    model->setGain(0.25f, alpha());
    EXPECT_EQ(volumeOf(1), serverVolume(0.25));
    EXPECT_EQ(lines().size(), count) << "a new level is no new hold";

    model->setGain(0.9995f, alpha());
    EXPECT_EQ(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), kFull);
    EXPECT_TRUE(held.holds().empty());

    model->toggleMute(alpha());
    ASSERT_NE(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), 0u);
    model->toggleMute(alpha());
    EXPECT_EQ(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), kFull);
    EXPECT_EQ(model->gain("org.alpha"), 0.9995f) << "the stored gain never changed";

    // A level the person changed meanwhile is left as it is.
    model->setGain(0.5f, alpha());
    audio.stream(1)->channelVolumes = {kFull / 3, kFull / 3};
    model->setGain(1, alpha());
    EXPECT_EQ(volumeOf(1), kFull / 3);
}

TEST_F(AppVolumeModelTest, TheWatchdogBacksOutOrSeesDelivery) {
    play(1, 10);
    auto model = makeModel();
    model->start();
    model->setGain(0.5f, alpha());
    clock.advance(2.4);
    EXPECT_NE(model->tap("org.alpha"), nullptr) << "the first round of the output may take its time";
    clock.advance(0.4);
    EXPECT_TRUE(logged(AppVolumeEvent::noBuffers, "org.alpha", "2800"));
    EXPECT_EQ(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(model->failures().at("org.alpha"), AppVolumeModel::levelNotApplied());
    EXPECT_EQ(volumeOf(1), kFull);
    model->refresh();
    EXPECT_EQ(model->tap("org.alpha"), nullptr) << "a failed application gets no new attempt";

    model->setGain(0.4f, alpha());
    EXPECT_TRUE(model->failures().empty());
    audio.readAll(0.032f);  // a tone at half scale, heard through 0.4 of the volume
    clock.advance(0.4);
    EXPECT_TRUE(logged(AppVolumeEvent::delivering, "org.alpha",
                       test::startingWith("in=0.5000 out=0.0320 src=1×256B dst=1×256B calls=1")))
        << lines().back();
    audio.readAll();
    clock.advance(1.6);  // the poll at 2 s keeps the hold: its count advances
    audio.readAll();
    clock.advance(0.4);
    EXPECT_TRUE(logged(AppVolumeEvent::afterTwoSeconds, "org.alpha"));
    EXPECT_NE(model->tap("org.alpha"), nullptr);
}

TEST_F(AppVolumeModelTest, SupervisionAbandonsAStalledHoldAndRebuildsOnChanges) {
    play(1, 10);
    auto model = makeModel();
    model->start();
    model->setGain(0.5f, alpha());
    audio.readAll();
    clock.advance(2);  // first supervision: kept
    ASSERT_NE(model->tap("org.alpha"), nullptr);
    clock.advance(2);  // nothing read since
    EXPECT_TRUE(logged(AppVolumeEvent::superviseAbandon, "org.alpha", "1", "false", "true"));
    EXPECT_EQ(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), kFull);

    // The default output changes: failures are cleared and the hold is made on the new output.
    audio.current = "phones";
    audio.tellChanges();
    ASSERT_NE(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(model->tap("org.alpha")->outputUID(), "phones");
    audio.current = "speakers";
    audio.tellChanges();
    EXPECT_TRUE(logged(AppVolumeEvent::outputMoved, "org.alpha", "phones", "speakers"));
    EXPECT_EQ(model->tap("org.alpha")->outputUID(), "speakers");
    EXPECT_EQ(volumeOf(1), serverVolume(0.5));
    audio.tellChanges();
    EXPECT_EQ(model->tap("org.alpha")->outputUID(), "speakers") << "an unchanged output does nothing";

    // A second process of the application.
    audio.readAll();
    play(2, 11);
    clock.advance(2);
    EXPECT_TRUE(logged(AppVolumeEvent::processesChanged, "org.alpha", "[10]", "[10, 11]"));
    EXPECT_EQ(model->tap("org.alpha")->tappedPIDs(), (std::vector<pid_t>{10, 11}));
    EXPECT_EQ(volumeOf(2), serverVolume(0.5));

    // Switching off lets every application play at its own level; the levels stay.
    model->setEnabled(false);
    EXPECT_EQ(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), kFull);
    EXPECT_EQ(volumeOf(2), kFull);
    EXPECT_EQ(model->gain("org.alpha"), 0.5f);
    EXPECT_EQ(defaults.value(AppVolumeModel::kEnabledKey), nlohmann::json(false));
}

TEST_F(AppVolumeModelTest, ACombinedOutputIsRefusedAndFailsOpen) {
    audio.outputList.push_back({"both", "Both", T::aggregate});
    audio.combined["both"] = {"speakers", "phones"};
    audio.current = "both";
    play(1, 10);
    auto model = makeModel();
    model->start();
    model->setGain(0.5f, alpha());
    EXPECT_EQ(model->failures().at("org.alpha"), AppVolumeTap::multiOutputRefusal());
    EXPECT_EQ(AppVolumeTap::multiOutputRefusal(), "Per-app volume doesn't work with a combined output yet.");
    EXPECT_TRUE(logged(AppVolumeEvent::multiOutputRefused, "org.alpha", "2", "both"));
    EXPECT_EQ(volumeOf(1), kFull);
    EXPECT_TRUE(audio.listened.empty());

    audio.current = "speakers";
    audio.tellChanges();
    EXPECT_TRUE(model->failures().empty());
    EXPECT_NE(model->tap("org.alpha"), nullptr);
}

TEST_F(AppVolumeModelTest, OlderLevelsAreReadUntilTheFirstSave) {
    defaults.set(AppVolumeModel::kOlderGainsKey, {{"org.alpha", 0.25}});
    defaults.set(AppVolumeModel::kOlderMutedKey, {"org.beta"});
    auto model = makeModel();
    EXPECT_EQ(model->gain("org.alpha"), 0.25f);
    EXPECT_TRUE(model->muted().contains("org.beta"));
    model->setGain(0.5f, AudibleApp("org.gamma", {30}, "Gamma"));
    for (const char* key : {AppVolumeModel::kGainsKey, AppVolumeModel::kMutedKey, AppVolumeModel::kBeforeMuteKey,
                            AppVolumeModel::kPlayersCarriedOverKey})
        EXPECT_TRUE(defaults.contains(key)) << key;
    EXPECT_EQ(defaults.value(AppVolumeModel::kGainsKey)->at("org.alpha"), 0.25);
    EXPECT_EQ(defaults.value(AppVolumeModel::kOlderGainsKey), nlohmann::json({{"org.alpha", 0.25}}));

    // A stored dictionary with a value that is not a number counts for nothing.
    defaults.set(AppVolumeModel::kGainsKey, {{"org.alpha", 0.25}, {"org.beta", "loud"}});
    EXPECT_EQ(makeModel()->gain("org.alpha"), 1.0f);
}

// Whatever volume a stream arrives with (full, one the server restored from an earlier hold, one
// the person lowered), the hold sets the application's level on it, never a share of what it had.
TEST_F(AppVolumeModelTest, EveryStreamOfAnApplicationGetsExactlyItsLevel) {
    play(1, 10);
    auto model = makeModel();
    model->start();
    model->setGain(0.39f, alpha());
    EXPECT_EQ(volumeOf(1), serverVolume(0.39));
    uint32_t index = 1;
    for (uint32_t arriving : {kFull, serverVolume(0.39), serverVolume(0.39 * 0.39), kFull / 4}) {
        SCOPED_TRACE(arriving);
        ++index;
        // A new process of the application opens the stream, as each paplay or player does.
        const pid_t pid = static_cast<pid_t>(100 + index);
        apps[pid] = apps[10];
        apps[pid].pid = pid;
        audio.readAll();
        audio.streamList.push_back({index, pid, std::nullopt, "player", true, "speakers", {arriving, arriving}});
        clock.advance(2);
        ASSERT_NE(model->tap("org.alpha"), nullptr);
        ASSERT_EQ(model->tap("org.alpha")->tappedPIDs().size(), index);
        EXPECT_EQ(volumeOf(1), serverVolume(0.39));
        EXPECT_EQ(volumeOf(index), serverVolume(0.39));
        EXPECT_EQ(audio.stream(index)->channelVolumes.size(), 2u);
    }
    EXPECT_FLOAT_EQ(model->gain("org.alpha"), 0.39f);
}

TEST_F(AppVolumeModelTest, HoldsNeverOutliveTheProgram) {
    play(1, 10);
    play(2, 20);
    {
        auto model = makeModel();
        model->start();
        model->setGain(0.5f, alpha());
        model->setGain(0.3f, AudibleApp("org.beta", {20}, "Beta"));
        EXPECT_EQ(volumeOf(2), serverVolume(0.3));
    }
    EXPECT_EQ(volumeOf(1), kFull) << "quitting puts back";
    EXPECT_EQ(volumeOf(2), kFull);

    // A crash leaves the journal behind: the next start puts back what still has our volume.
    nlohmann::json journal = {
        {"holds",
         {{{"stream", 1}, {"pid", 10}, {"former", {kFull, kFull}}, {"applied", {kFull / 2, kFull / 2}}},
          {{"stream", 2}, {"pid", 20}, {"former", {kFull, kFull}}, {"applied", {kFull / 4, kFull / 4}}}}}};
    std::ofstream(home.root() / "left.json") << journal.dump();
    audio.stream(1)->channelVolumes = {kFull / 2, kFull / 2};
    audio.stream(2)->channelVolumes = {kFull / 5, kFull / 5};  // changed by the person since
    audio.ready = false;
    auto model = makeModel(false);
    model->recoverLeftoverHolds(home.root() / "left.json");
    EXPECT_EQ(volumeOf(1), kFull / 2) << "nothing before the server has answered";
    audio.ready = true;
    audio.tellChanges();
    EXPECT_EQ(volumeOf(1), kFull);
    EXPECT_EQ(volumeOf(2), kFull / 5);
    EXPECT_FALSE(std::filesystem::exists(home.root() / "left.json"));
}

TEST_F(AppVolumeModelTest, APlayerIsHeldAtItsOwnVolumeAndItsOlderLevelIsCarriedOverOnce) {
    runMpv(1.0);
    defaults.set(AppVolumeModel::kGainsKey, {{"mpv", 0.3}});
    auto model = makeModel();
    model->start();
    EXPECT_EQ(model->player("mpv"), MediaPlayerKind::otherPlayer);
    EXPECT_EQ(model->player("MPV"), std::nullopt);
    EXPECT_EQ(model->player("org.alpha"), std::nullopt);
    EXPECT_EQ(model->player("com.spotify.Client"), MediaPlayerKind::spotify);
    ASSERT_EQ(players.volumeReads, 1);
    EXPECT_EQ(model->tap("mpv"), nullptr) << "a player's streams are not held";

    EXPECT_EQ(players.answerVolumes(), 1u);  // the first read: 100 %
    EXPECT_EQ(writes(), std::vector<double>{0.3});
    EXPECT_EQ(players.answerVolumes(), 1u);
    EXPECT_EQ(players.volumes[MediaPlayerKind::otherPlayer], 0.3);
    EXPECT_EQ(model->gain("mpv"), 0.3f);
    EXPECT_FALSE(stored(AppVolumeModel::kGainsKey)->contains("mpv"));
    EXPECT_EQ(stored(AppVolumeModel::kPlayersCarriedOverKey), nlohmann::json({"mpv"}));
    EXPECT_EQ(volumeOf(7), kFull);
    EXPECT_EQ(model->tap("mpv"), nullptr);

    // Once per player, also across launches: a later stored level is not carried over.
    model.reset();
    defaults.set(AppVolumeModel::kGainsKey, {{"mpv", 0.5}});
    players.volumes[MediaPlayerKind::otherPlayer] = 0.8;
    model = makeModel();
    model->start();
    players.answerVolumes();
    EXPECT_EQ(writes(), std::vector<double>{0.3});
    EXPECT_EQ(model->playerLevels().at("mpv"), 0.8f);
    EXPECT_EQ(stored(AppVolumeModel::kGainsKey)->value("mpv", 0.0), 0.5);
    EXPECT_EQ(volumeOf(7), kFull);
}

TEST_F(AppVolumeModelTest, PlayerWritesMergeAndReadsKeepClearOfThem) {
    runMpv(1.0);
    defaults.set(AppVolumeModel::kPlayersCarriedOverKey, {"mpv"});
    auto model = makeModel();
    model->start();
    players.answerVolumes();
    EXPECT_EQ(model->gain("mpv"), 1.0f);

    // A drag: the row follows every step, the first level goes out at once, then only the newest.
    for (float level = 0.9f; level > 0.15f; level -= 0.1f) {
        model->setGain(level, mpv());
        EXPECT_FLOAT_EQ(model->gain("mpv"), level);
    }
    EXPECT_EQ(writes(), std::vector<double>{0.9});
    players.answerVolumes();
    EXPECT_EQ(writes(), (std::vector<double>{0.9, 0.2}));
    players.answerVolumes();
    EXPECT_EQ(players.heldVolumeCount(), 0u);
    EXPECT_EQ(writes().size(), 2u);

    // No read within 1.5 s of the last write; the first pass after that reads.
    const int reads = players.volumeReads;
    clock.advance(1);
    model->setGain(0.5f, mpv());
    players.answerVolumes();
    clock.advance(1);  // a pass 1 s after the write
    EXPECT_EQ(players.volumeReads, reads);
    clock.advance(2);
    EXPECT_EQ(players.volumeReads, reads + 1);
    // A read that comes back while a write is on its way is dropped.
    model->setGain(0.6f, mpv());
    players.answerVolumes();  // the read (50 %), then the write
    EXPECT_EQ(model->gain("mpv"), 0.6f);
    EXPECT_EQ(players.volumes[MediaPlayerKind::otherPlayer], 0.6);

    // What a read makes of the player's answers.
    struct Case {
        std::optional<double> answer;
        float shown;
    };
    for (const auto& [answer, shown] : std::vector<Case>{{0.37, 0.37f},
                                                         {0.375, 0.375f},
                                                         {1.5, 1.0f},
                                                         {std::nullopt, 1.0f},
                                                         {std::numeric_limits<double>::infinity(), 1.0f},
                                                         {0.42, 0.42f}}) {
        if (answer)
            players.volumes[MediaPlayerKind::otherPlayer] = *answer;
        else
            players.volumes.erase(MediaPlayerKind::otherPlayer);
        clock.advance(2);
        ASSERT_EQ(players.answerVolumes(), 1u);
        EXPECT_FLOAT_EQ(model->gain("mpv"), shown) << answer.value_or(-1);
    }

    // A player that has quit is neither read nor written.
    players.quits(MediaPlayerKind::otherPlayer);
    quiet(7);
    const size_t before = writes().size();
    clock.advance(2);
    model->setGain(0.1f, mpv());
    EXPECT_EQ(players.heldVolumeCount(), 0u);
    EXPECT_EQ(writes().size(), before);
}

TEST_F(AppVolumeModelTest, MutingAPlayerSetsItsVolumeToNothingAndBack) {
    runMpv(0.6);
    defaults.set(AppVolumeModel::kPlayersCarriedOverKey, {"mpv"});
    auto model = makeModel();
    model->start();
    players.answerVolumes();
    model->toggleMute(mpv());
    players.answerVolumes();
    EXPECT_EQ(writes(), std::vector<double>{0});
    EXPECT_TRUE(model->muted().contains("mpv"));
    EXPECT_FLOAT_EQ(model->gain("mpv"), 0.6f) << "the level it returns to";
    // A level set while muted stays silent until unmuted.
    model->setGain(0.3f, mpv());
    EXPECT_EQ(players.heldVolumeCount(), 0u);
    EXPECT_TRUE(model->muted().contains("mpv"));
    EXPECT_EQ(stored(AppVolumeModel::kBeforeMuteKey)->value("mpv", 0.0), 0.3f);
    model->toggleMute(mpv());
    players.answerVolumes();
    EXPECT_EQ(writes(), (std::vector<double>{0, 0.3}));
    EXPECT_FALSE(model->muted().contains("mpv"));

    // Muted at volume 1 %, it stays muted; raised to 20 % elsewhere, the mute ends.
    model->toggleMute(mpv());
    players.answerVolumes();
    players.volumes[MediaPlayerKind::otherPlayer] = 0.01;
    clock.advance(2);
    players.answerVolumes();
    EXPECT_TRUE(model->muted().contains("mpv"));
    players.volumes[MediaPlayerKind::otherPlayer] = 0.2;
    clock.advance(2);
    players.answerVolumes();
    EXPECT_FALSE(model->muted().contains("mpv"));
    EXPECT_FALSE(model->levelBeforeMute().contains("mpv"));
    EXPECT_FLOAT_EQ(model->gain("mpv"), 0.2f);

    // Unmuting with a remembered level of almost nothing, or none, returns to half.
    model.reset();
    defaults.set(AppVolumeModel::kMutedKey, {"mpv"});
    defaults.set(AppVolumeModel::kBeforeMuteKey, {{"mpv", 0.005}});
    model = makeModel();
    model->toggleMute(mpv());
    players.answerVolumes();
    EXPECT_EQ(writes().back(), 0.5);
}

TEST_F(AppVolumeModelTest, AMutedPlayerSeenFirstKeepsItsCarriedLevelForLater) {
    runMpv(0.8);
    defaults.set(AppVolumeModel::kGainsKey, {{"mpv", 0.5}});
    defaults.set(AppVolumeModel::kMutedKey, {"mpv"});
    auto model = makeModel();
    model->start();
    players.answerVolumes();
    EXPECT_FLOAT_EQ(model->levelBeforeMute().at("mpv"), 0.4f);
    EXPECT_EQ(writes(), std::vector<double>{0});
    EXPECT_FALSE(model->gains().contains("mpv"));
}

TEST_F(AppVolumeModelTest, ARefusingPlayerIsHeldThroughItsStreamsAtTheLevelItWouldReturnTo) {
    runMpv(0.7);
    defaults.set(AppVolumeModel::kPlayersCarriedOverKey, {"mpv"});
    auto model = makeModel();
    model->start();
    players.answerVolumes();
    // A level that is not a number changes nothing.
    model->setGain(std::numeric_limits<float>::quiet_NaN(), mpv());
    EXPECT_EQ(players.heldVolumeCount(), 0u);
    EXPECT_FLOAT_EQ(model->gain("mpv"), 0.7f);
    model->toggleMute(mpv());
    players.answerVolumes();
    EXPECT_EQ(volumeOf(7), kFull);

    players.volumeTrouble[MediaPlayerKind::otherPlayer] = MediaPlayers::VolumeAnswer::Status::refused;
    clock.advance(2);
    players.answerVolumes();
    EXPECT_TRUE(logged(AppVolumeEvent::notAllowed, "mpv"));
    EXPECT_TRUE(model->refusedPlayers().contains("mpv"));
    EXPECT_EQ(model->player("mpv"), std::nullopt);
    // Its level is the one it would return to, not the mute's silence; still muted, now held.
    EXPECT_FLOAT_EQ(model->gains().at("mpv"), 0.7f);
    EXPECT_TRUE(model->muted().contains("mpv"));
    ASSERT_NE(model->tap("mpv"), nullptr);
    EXPECT_EQ(volumeOf(7), 0u);
    clock.advance(2);
    EXPECT_EQ(players.heldVolumeCount(), 0u) << "a refused player is not asked again";

    // A write that is refused does the same for a player that was not muted.
    model.reset();
    players.volumeTrouble.clear();
    audio.streamList.clear();
    runMpv(0.9);
    model = makeModel();
    model->start();
    players.answerVolumes();
    model->setGain(0.4f, mpv());
    players.volumeTrouble[MediaPlayerKind::otherPlayer] = MediaPlayers::VolumeAnswer::Status::refused;
    players.answerVolumes();
    EXPECT_FLOAT_EQ(model->gains().at("mpv"), 0.4f);
    ASSERT_NE(model->tap("mpv"), nullptr);
    EXPECT_EQ(volumeOf(7), serverVolume(0.4));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A view hands the model the row it drew and rebuilds its rows on the model's signals while the
// call is still running; the model must not read the handed row after its first signal. The row
// is overwritten (not freed) on each signal, so reading it later shows as a level on the wrong
// application rather than as undefined behaviour.
TEST_F(AppVolumeModelTest, ARowRebuiltByTheModelsOwnSignalStillSetsItsApplication) {
    runMpv(1.0);
    play(1, 10);
    defaults.set(AppVolumeModel::kPlayersCarriedOverKey, {"mpv"});
    auto model = makeModel();
    model->start();
    players.answerVolumes();

    struct Case {
        AudibleApp row;
        float level;
    };
    for (auto [row, level] : std::vector<Case>{{mpv(), 0.4f}, {alpha(), 0.3f}}) {
        SCOPED_TRACE(row.appId);
        const std::string appId = row.appId;
        const auto rebuild = [&row] { row = AudibleApp("org.rebuilt", {99}, "Rebuilt"); };
        auto a = QObject::connect(model.get(), &AppVolumeModel::playerLevelsChanged, rebuild);
        auto b = QObject::connect(model.get(), &AppVolumeModel::gainsChanged, rebuild);
        model->setGain(level, row);
        QObject::disconnect(a);
        QObject::disconnect(b);
        EXPECT_FLOAT_EQ(model->gain(appId), level);
        EXPECT_FLOAT_EQ(model->gain("org.rebuilt"), 1.0f);
        players.answerVolumes();
    }
    EXPECT_EQ(writes(), std::vector<double>{0.4});
    // The mixer's hold is for the application that was set, at its level.
    EXPECT_TRUE(model->tap("org.alpha"));
    EXPECT_FALSE(model->tap("org.rebuilt"));
}

}  // namespace
}  // namespace corvane
