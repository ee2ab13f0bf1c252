#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CorvaneApp/Widgets/Media/MediaWaveEvents.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/SystemAudioTap.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeMediaPlayers.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/LogEvents.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using Kind = MediaPlayerKind;
using test::FakeMediaPlayers;
using test::HandClock;

constexpr Date kStart{1800000000};

// What every tap the model makes reads and reports: the test plays the sound server's part.
struct TapWorld {
    bool startsFail = false;
    std::array<double, 5> bands{};
    uint64_t callbacks = 0;
    int made = 0;
    int started = 0;
    int stopped = 0;
    int drained = 0;
    int alive = 0;
    std::vector<std::vector<WaveTapTarget>> targets;
    // A tap that tells its new bands hands this to the test, which then tells them.
    bool tells = false;
    std::function<void()> told;
    // What the model told the taps of the wave holding still, in order.
    std::vector<bool> steadiness;
};

class FakeTap final : public WaveTap {
public:
    explicit FakeTap(TapWorld& world) : world_(world) {
        ++world_.made;
        ++world_.alive;
    }
    ~FakeTap() override { --world_.alive; }
    bool start(const std::vector<WaveTapTarget>& players) override {
        world_.targets.push_back(players);
        if (world_.startsFail) return false;
        ++world_.started;
        return true;
    }
    void stop() override { ++world_.stopped; }
    void drainDiagnostics() override { ++world_.drained; }
    std::array<double, bandCount> latest() const override { return world_.bands; }
    uint64_t callbackCount() const override { return world_.callbacks; }
    bool tellAnalyses(std::function<void()> told) override {
        if (!world_.tells) return false;
        world_.told = std::move(told);
        return true;
    }
    void setSteady(bool steady) override { world_.steadiness.push_back(steady); }

private:
    TapWorld& world_;
};

class MediaWaveDriverTest : public test::IsolatedTest {
protected:
    MediaWaveDriverTest() : defaults(home.root() / "defaults.json"), clock(kStart) {}

    void gives(bool playing, std::string title = "Song") {
        players.gives(Kind::spotify, MediaFetch::playing(MediaPlayerState{Kind::spotify, playing, std::move(title),
                                                                          "Band", std::nullopt, 30, 180, clock.now()}));
    }
    MediaWidgetModel& started(bool waveOn = true) {
        defaults.set(MediaWidgetModel::kReactiveWaveKey, waveOn);
        model = std::make_unique<MediaWidgetModel>(players, defaults, clock);
        model->setWaveTaps([this] { return std::make_unique<FakeTap>(world); },
                           [this](std::string_view line) { log.emplace_back(line); });
        model->onChange = [this] { ++changes; };
        model->start();
        return *model;
    }
    void refresh() {
        bool done = false;
        model->refresh([&] { done = true; });
        ASSERT_TRUE(done);
    }
    // Lets the pump run for `ticks` ticks of 50 ms.
    void ticks(int count) {
        for (int i = 0; i < count; ++i) clock.advance(MediaWidgetModel::kWaveTick);
    }
    // Ticks until `done` holds (at most `limit` ticks); the seconds that took on the clock.
    double ticksUntil(const std::function<bool()>& done, int limit) {
        const Date from = clock.now();
        for (int i = 0; i < limit && !done(); ++i) clock.advance(MediaWidgetModel::kWaveTick);
        EXPECT_TRUE(done());
        return clock.now().secondsSince(from);
    }
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(log, event, details...);
    }
    template <test::LogEvent Event, typename... Details>
    int countLogged(Event event, const Details&... details) const {
        return int(test::countEventLines(log, event, details...));
    }

    FakeMediaPlayers players;
    DefaultsStore defaults;
    HandClock clock;
    TapWorld world;
    std::unique_ptr<MediaWidgetModel> model;
    std::vector<std::string> log;
    int changes = 0;
};

TEST_F(MediaWaveDriverTest, StartsOnAPlayingTrackAndFollowsTheSound) {
    gives(true);
    auto& m = started();
    ASSERT_TRUE(m.isTapListening());
    EXPECT_EQ(world.started, 1);
    ASSERT_EQ(world.targets.size(), 1U);
    EXPECT_EQ(world.targets[0][0].name, "spotify");
    EXPECT_EQ(m.tapStatus(), "Listening to Spotify…");
    EXPECT_FALSE(m.tapStatusIsProblem());
    EXPECT_TRUE(m.waveLevels().empty());

    world.bands = {0.2, 0.5, 3, 0.1, 0};
    world.callbacks = 10;
    ticks(1);
    ASSERT_EQ(m.waveLevels().size(), 5U);
    EXPECT_GT(m.waveLevels()[2], 0.12);
    EXPECT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::following);
    EXPECT_EQ(m.tapStatus(), "Following Spotify.");
    EXPECT_TRUE(logged(MediaWaveEvent::diagnosis, "following", "true", "true", "1"));
    EXPECT_EQ(countLogged(MediaWaveEvent::pump, "1"), 1);
    EXPECT_TRUE(m.islandPlaying());
    ticks(40);
    EXPECT_EQ(countLogged(MediaWaveEvent::pump), 1);
    EXPECT_EQ(world.drained, 41);
    // Sound keeps the island playing.
    EXPECT_FALSE(m.silentSince());
    // Refreshes of the same playing track leave the tap alone.
    refresh();
    EXPECT_EQ(world.made, 1);
}

TEST_F(MediaWaveDriverTest, ThePumpStepsOnTheWavesFramesAtItsOwnRate) {
    gives(true);
    auto& m = started();
    ASSERT_TRUE(m.isTapListening());
    world.bands = {0.2, 0.5, 3, 0.1, 0};
    world.callbacks = 10;
    const double frame = 1.0 / 30;
    // A frame whose next one comes before the tick is due leaves the tick to its timer.
    clock.advance(0.01);
    m.islandWaveFrame(frame);
    EXPECT_EQ(world.drained, 0);
    // The last frame before the tick runs it, and the timer moves on to the tick after.
    clock.advance(0.02);
    m.islandWaveFrame(frame);
    EXPECT_EQ(world.drained, 1);
    EXPECT_EQ(m.waveLevels().size(), 5U);
    clock.advance(0.03);
    EXPECT_EQ(world.drained, 1);
    // Without frames the timer keeps the beat: the next tick at 0.1 s, then every 50 ms.
    clock.advance(0.039);
    EXPECT_EQ(world.drained, 1);
    clock.advance(0.002);
    EXPECT_EQ(world.drained, 2);
    ticks(2);
    EXPECT_EQ(world.drained, 4);

    // A second of frames at 30 a second: twenty ticks, every one on a frame and none on a timer.
    clock.advance(0.005);
    int onTimer = 0;
    int onFrame = 0;
    for (int i = 0; i < 30; ++i) {
        int before = world.drained;
        clock.advance(frame);
        onTimer += world.drained - before;
        before = world.drained;
        m.islandWaveFrame(frame);
        onFrame += world.drained - before;
    }
    EXPECT_EQ(onTimer, 0);
    EXPECT_EQ(onFrame, 20);
    // Once the wave stops drawing, the timer takes the beat back up.
    const int drawn = world.drained;
    ticks(4);
    EXPECT_EQ(world.drained, drawn + 4);
}

// A tap that tells its bands drives the pump: nothing wakes between two tellings, each one runs
// the ticks due by then (a tick's half early at most), the frames leave the pump alone, and the
// timer stands in only once the tellings stop.
TEST_F(MediaWaveDriverTest, ATapThatTellsItsBandsDrivesThePumpAndItsTimerOnlyStandsIn) {
    world.tells = true;
    gives(true);
    auto& m = started();
    ASSERT_TRUE(m.isTapListening());
    ASSERT_TRUE(world.told);
    world.bands = {0.2, 0.5, 3, 0.1, 0};
    world.callbacks = 10;
    struct Telling {
        double after;  // seconds since the last
        int ticks;     // the ticks it runs
    };
    // The ticks are due every 50 ms from 50 ms after the start.
    const Telling tellings[] = {{0.1, 2}, {0.1, 2}, {0.06, 1}, {0.02, 1}, {0.1, 2}, {0.01, 0}};
    for (const Telling& telling : tellings) {
        SCOPED_TRACE(testing::Message() << "telling after " << telling.after << " s");
        const int before = world.drained;
        clock.advance(telling.after);
        EXPECT_EQ(world.drained, before) << "a timer ran between two tellings";
        world.told();
        EXPECT_EQ(world.drained - before, telling.ticks);
        m.islandWaveFrame(1.0 / 30);
        EXPECT_EQ(world.drained - before, telling.ticks);
    }
    EXPECT_EQ(m.waveLevels().size(), 5U);
    EXPECT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::following);

    // No more tellings (a paused stream): the stand-in runs the ticks due, then again.
    const int before = world.drained;
    clock.advance(MediaWidgetModel::kWaveStandIn - 0.001);
    EXPECT_EQ(world.drained, before);
    clock.advance(0.002);
    const int standIn = world.drained - before;
    EXPECT_GE(standIn, 4);
    EXPECT_LE(standIn, 6);
    clock.advance(MediaWidgetModel::kWaveStandIn);
    EXPECT_EQ(world.drained - before, standIn + 5);
}

// A wave whose bars move by no step one can see has its tap look less often, and as often as
// before from the first step shown; the stand-in never runs between the slower takes.
TEST_F(MediaWaveDriverTest, AWaveThatHoldsStillHasItsTapLookLessOftenUntilABarMoves) {
    world.tells = true;
    gives(true);
    auto& m = started();
    ASSERT_TRUE(m.isTapListening());
    ASSERT_TRUE(world.told);
    // The shown wave, as the island's says of the levels it takes.
    bool barsMove = true;
    QObject::connect(&m, &MediaWidgetModel::waveLevelsChanged, &m, [&] { m.islandWaveShown(barsMove); });
    world.callbacks = 10;
    const auto tell = [&](double after) {
        clock.advance(after);
        world.bands[0] = world.bands[0] == 3 ? 0.1 : 3;  // new levels at every telling
        world.told();
    };
    for (int i = 0; i < 10; ++i) tell(0.1);
    EXPECT_TRUE(world.steadiness.empty()) << "a moving wave was called still";

    barsMove = false;
    for (int i = 0; i < MediaWidgetModel::kStillTellingsBeforeSteady - 1; ++i) tell(0.1);
    EXPECT_TRUE(world.steadiness.empty());
    tell(0.1);
    ASSERT_EQ(world.steadiness, std::vector<bool>{true});
    for (int i = 0; i < 5; ++i) {
        const int before = world.drained;
        clock.advance(0.001 * double(SystemAudioTap::steadyTakeGap.count()));
        EXPECT_EQ(world.drained, before) << "the stand-in ran between two slower takes";
        world.told();
        EXPECT_EQ(world.drained - before, 4);
    }
    // Levels that stay the same move nothing either.
    const int drained = world.drained;
    clock.advance(0.2);
    world.told();
    EXPECT_EQ(world.drained - drained, 4);
    EXPECT_EQ(world.steadiness.size(), 1U);

    barsMove = true;
    tell(0.1);
    EXPECT_EQ(world.steadiness, (std::vector<bool>{true, false}));

    // The next tap starts looking as often as ever.
    m.setReactiveWave(false);
    m.setReactiveWave(true);
    ASSERT_TRUE(m.isTapListening());
    world.steadiness.clear();
    barsMove = false;
    for (int i = 0; i < MediaWidgetModel::kStillTellingsBeforeSteady; ++i) tell(0.1);
    EXPECT_EQ(world.steadiness, std::vector<bool>{true}) << "the new tap was thought told already";
}

TEST_F(MediaWaveDriverTest, AFrameWithNoTapListeningRunsNothing) {
    gives(false);
    auto& m = started();
    ASSERT_FALSE(m.isTapListening());
    clock.advance(0.04);
    m.islandWaveFrame(1.0 / 30);
    EXPECT_EQ(world.drained, 0);
    EXPECT_TRUE(m.waveLevels().empty());
}

TEST_F(MediaWaveDriverTest, TheOtherPlayerIsNamedAndTappedThroughItsProcess) {
    players.gives(Kind::otherPlayer, MediaFetch::playing(MediaPlayerState{Kind::otherPlayer, true, "Song", "Band",
                                                                          std::nullopt, 30, 180, clock.now()}));
    auto& m = started();
    ASSERT_TRUE(m.isTapListening());
    ASSERT_EQ(world.targets.size(), 1U);
    EXPECT_EQ(world.targets[0][0].name, "appleMusic");
    EXPECT_EQ(m.tapStatus(), "Listening to Music…");
}

TEST_F(MediaWaveDriverTest, SilenceAfterFourSecondsPausesTheIslandAndIsDiagnosedAtThirtyTicks) {
    gives(true);
    auto& m = started();
    world.callbacks = 5;  // deliveries come, but only silence
    ticks(29);
    EXPECT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::starting);
    ticks(1);
    EXPECT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::deniedCapture);
    EXPECT_TRUE(logged(MediaWaveEvent::diagnosis, "deniedCapture", "false", "true", "30"));
    EXPECT_TRUE(m.tapStatusIsProblem());
    EXPECT_TRUE(m.tapStatusNeedsPermission());
    EXPECT_EQ(m.tapStatus(), "The wave can't hear Spotify: the desktop is keeping its sound from Corvane.");
    for (double level : m.waveLevels()) EXPECT_DOUBLE_EQ(level, 0.12);
    EXPECT_FALSE(m.silentSince());
    const int before = changes;
    // 4 s after the opening (a tick's rounding aside).
    EXPECT_NEAR(ticksUntil([&] { return m.silentSince().has_value(); }, 60), 2.5, 0.06);
    EXPECT_EQ(m.silentSince(), kStart);
    EXPECT_GT(changes, before);
    EXPECT_TRUE(logged(MediaWaveEvent::silent));
    EXPECT_FALSE(m.islandPlaying());
    EXPECT_EQ(m.islandPausedAt(), kStart);
    // Sound again clears it.
    world.bands = {0, 0, 1, 0, 0};
    ticks(1);
    EXPECT_FALSE(m.silentSince());
    EXPECT_TRUE(logged(MediaWaveEvent::soundAgain));
    EXPECT_TRUE(m.islandPlaying());
}

TEST_F(MediaWaveDriverTest, NoDeliveryAtAllIsAProblemWithoutPermission) {
    gives(true);
    auto& m = started();
    ticks(30);
    EXPECT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::neverDelivered);
    EXPECT_TRUE(logged(MediaWaveEvent::diagnosis, "neverDelivered", "false", "false", "30"));
    EXPECT_TRUE(m.tapStatusIsProblem());
    EXPECT_FALSE(m.tapStatusNeedsPermission());
    EXPECT_EQ(m.tapStatus(), waveTapMessage(WaveTapDiagnosis::neverDelivered, "Spotify"));
}

TEST_F(MediaWaveDriverTest, AFailedStartIsRetriedAtEveryRefreshWhilePlaying) {
    world.startsFail = true;
    gives(true);
    auto& m = started();
    EXPECT_FALSE(m.isTapListening());
    EXPECT_EQ(world.made, 1);
    EXPECT_EQ(world.alive, 0);
    EXPECT_EQ(m.tapFailure(), MediaWidgetModel::tapRefused());
    EXPECT_EQ(m.tapStatus(), MediaWidgetModel::tapRefused());
    EXPECT_TRUE(m.tapStatusIsProblem());
    EXPECT_TRUE(m.tapStatusNeedsPermission());
    clock.advance(MediaWidgetModel::kPollInterval);  // the poll refreshes
    EXPECT_EQ(world.made, 2);
    world.startsFail = false;
    clock.advance(MediaWidgetModel::kPollInterval);
    EXPECT_EQ(world.made, 3);
    EXPECT_TRUE(m.isTapListening());
    EXPECT_FALSE(m.tapFailure());
    EXPECT_FALSE(m.tapStatusIsProblem());
}

TEST_F(MediaWaveDriverTest, RestsAfterLongSilenceAndWakesOnTheNextSongOnTrial) {
    gives(true, "One");
    auto& m = started();
    world.callbacks = 3;
    // 180 s of silence: the tap rests, the silence stays.
    EXPECT_NEAR(ticksUntil([&] { return !m.isTapListening(); }, 3700), 180, 0.06);
    EXPECT_TRUE(m.waveResting());
    EXPECT_TRUE(logged(MediaWaveEvent::heardNothing, "180"));
    EXPECT_EQ(m.silentSince(), kStart);
    EXPECT_TRUE(m.waveLevels().empty());
    EXPECT_EQ(world.alive, 0);
    // A problem seen before the rest is still shown.
    EXPECT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::deniedCapture);
    EXPECT_TRUE(m.tapStatusIsProblem());
    // The same song going on changes nothing.
    refresh();
    EXPECT_EQ(world.made, 1);
    EXPECT_TRUE(m.waveResting());
    // The next song wakes it; the handed-over silence keeps the island paused.
    gives(true, "Two");
    refresh();
    EXPECT_EQ(world.made, 2);
    EXPECT_TRUE(m.isTapListening());
    EXPECT_FALSE(m.waveResting());
    EXPECT_TRUE(logged(MediaWaveEvent::listeningAgain));
    EXPECT_EQ(m.silentSince(), kStart);
    // On trial: 30 s of silence rest it again.
    EXPECT_NEAR(ticksUntil([&] { return !m.isTapListening(); }, 700), 30, 0.06);
    EXPECT_TRUE(m.waveResting());
    EXPECT_TRUE(logged(MediaWaveEvent::heardNothing, "30"));
}

TEST_F(MediaWaveDriverTest, RestingStatusWithoutAProblemNamesThePlayer) {
    gives(true, "One");
    auto& m = started();
    world.bands = {0, 0, 1, 0, 0};
    ticks(1);
    world.bands = {};
    ticksUntil([&] { return m.waveResting(); }, 3700);
    EXPECT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::following);
    EXPECT_FALSE(m.tapStatusIsProblem());
    EXPECT_EQ(m.tapStatus(),
              "Nothing has come from Spotify for a few minutes, so the wave stopped listening. It listens again at the "
              "next song, or when you pause and play.");
}

TEST_F(MediaWaveDriverTest, SwitchingOffStopsTheTapOrEndsTheRest) {
    gives(true);
    auto& m = started();
    world.callbacks = 1;
    ticks(100);
    ASSERT_TRUE(m.silentSince());
    m.setReactiveWave(false);
    EXPECT_EQ(defaults.value(MediaWidgetModel::kReactiveWaveKey), nlohmann::json(false));
    EXPECT_FALSE(m.isTapListening());
    EXPECT_TRUE(m.waveLevels().empty());
    EXPECT_FALSE(m.silentSince());
    EXPECT_FALSE(m.tapStatus());
    EXPECT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::starting);
    EXPECT_TRUE(logged(MediaWaveEvent::stop));

    // On again, then a rest, then off during the rest.
    m.setReactiveWave(true);
    ASSERT_TRUE(m.isTapListening());
    ticksUntil([&] { return m.waveResting(); }, 3700);
    ASSERT_TRUE(m.silentSince());
    m.setReactiveWave(false);
    EXPECT_FALSE(m.waveResting());
    EXPECT_FALSE(m.silentSince());
    EXPECT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::starting);
    EXPECT_FALSE(m.tapStatus());
}

TEST_F(MediaWaveDriverTest, WaitingWhileNothingPlaysAndStopsAfterThreePausedRefreshes) {
    gives(false);
    auto& m = started();
    EXPECT_FALSE(m.isTapListening());
    EXPECT_EQ(m.tapStatus(), "Waiting for something to play.");
    EXPECT_FALSE(m.tapStatusIsProblem());
    gives(true);
    refresh();
    ASSERT_TRUE(m.isTapListening());
    gives(false);
    refresh();
    refresh();
    EXPECT_TRUE(m.isTapListening());
    EXPECT_EQ(m.tapStatus(), "Waiting for something to play.");
    refresh();
    EXPECT_FALSE(m.isTapListening());
    EXPECT_FALSE(m.waveResting());
}

TEST_F(MediaWaveDriverTest, WaveOffMakesNoTapAndTheMediaSwitchStopsIt) {
    gives(true);
    auto& m = started(false);
    EXPECT_EQ(world.made, 0);
    EXPECT_FALSE(m.tapStatus());
    m.setReactiveWave(true);
    EXPECT_TRUE(m.isTapListening());
    m.setEnabled(false);
    EXPECT_FALSE(m.isTapListening());
    EXPECT_FALSE(m.tapStatus());
    EXPECT_EQ(world.alive, 0);
}

TEST_F(MediaWaveDriverTest, AFailedStartAfterARestClearsTheHandedOverSilence) {
    gives(true, "One");
    auto& m = started();
    ticksUntil([&] { return m.waveResting(); }, 3700);
    ASSERT_TRUE(m.silentSince());
    world.startsFail = true;
    gives(true, "Two");
    const int before = changes;
    refresh();
    EXPECT_FALSE(m.silentSince());
    EXPECT_GT(changes, before);
    EXPECT_EQ(m.tapStatus(), MediaWidgetModel::tapRefused());
}

TEST_F(MediaWaveDriverTest, ListensOnlyWhileTheWaveIsShownOrASilenceHoldsItBack) {
    gives(true);
    auto& m = started();
    world.bands = {0.2, 0.5, 3, 0.1, 0};
    world.callbacks = 10;
    ticks(1);
    ASSERT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::following);
    // Out of sight: the tap is put away; its diagnosis stays, the levels go.
    m.setWaveShown(false);
    EXPECT_FALSE(m.isTapListening());
    EXPECT_EQ(world.alive, 0);
    EXPECT_TRUE(m.waveLevels().empty());
    EXPECT_EQ(m.tapDiagnosis(), WaveTapDiagnosis::following);
    EXPECT_TRUE(logged(MediaWaveEvent::outOfSight));
    // Refreshes while out of sight make no tap, and the pump stays still.
    refresh();
    ticks(5);
    EXPECT_EQ(world.made, 1);
    EXPECT_TRUE(m.waveLevels().empty());
    // Shown again: a new tap listens.
    m.setWaveShown(true);
    EXPECT_TRUE(m.isTapListening());
    EXPECT_EQ(world.made, 2);
    ticks(1);
    EXPECT_FALSE(m.waveLevels().empty());

    // A silence holds the wave back; only the tap can hear the sound return, so it keeps listening.
    world.bands = {};
    ticksUntil([&] { return m.silentSince().has_value(); }, 100);
    m.setWaveShown(false);
    EXPECT_TRUE(m.isTapListening()) << ::testing::PrintToString(log);
    world.bands = {0.2, 0.5, 3, 0.1, 0};
    ticksUntil([&] { return !m.silentSince().has_value(); }, 10);
    // The sound is back and the wave is still out of sight: the tap is put away.
    EXPECT_FALSE(m.isTapListening());
    EXPECT_EQ(world.alive, 0);
}

}  // namespace
}  // namespace corvane
