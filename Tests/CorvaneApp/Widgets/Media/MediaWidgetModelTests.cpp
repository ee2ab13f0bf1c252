/*
 * Drives the now-playing model with fake players and a clock that moves only when told, so there
 * is no bus, no waiting and every time is exact. A test sets what a player will answer, then a
 * refresh or a step of the clock makes the model ask, and the checks read the model's state, the
 * commands the fake recorded and the defaults store. The store is a real one in the test's own
 * home, so what the model remembers can be read back or handed to a second model. Answers have to
 * be set before the step that fetches them, and starting the model already fetches once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeMediaPlayers.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using Kind = MediaPlayerKind;
using test::FakeMediaPlayers;
using test::HandClock;

// A fixed start lets the tests compare stamped times for equality.
constexpr Date kStart{1800000000};

// The model is built on the three members declared before it, so they are destroyed after it. It
// stays null until started() is called, which leaves a test free to prepare the players first.
class MediaWidgetModelTest : public test::IsolatedTest {
protected:
    MediaWidgetModelTest() : defaults(home.root() / "defaults.json"), clock(kStart) {}

    // Position 30 of 180 seconds is what later checks expect whenever the player's own report is
    // shown. The reading carries the clock's present time, so the same track read a second later
    // is a different state.
    MediaPlayerState track(Kind player, bool playing, std::string title = "Song") const {
        return MediaPlayerState{player, playing, std::move(title), "Band", std::nullopt, 30, 180, clock.now()};
    }
    // The player gives a reading taken now.
    void gives(Kind player, bool playing, std::string title = "Song") {
        // Nothing reaches the model yet; this only replaces the answer to the next fetch. The time
        // in the reading is fixed here and does not move on with the clock.
        players.gives(player, MediaFetch::playing(track(player, playing, std::move(title))));
    }
    // The callbacks are set before start() so that the first refresh is recorded too. Another call
    // replaces the model.
    MediaWidgetModel& started() {
        model = std::make_unique<MediaWidgetModel>(players, defaults, clock);
        model->onChange = [this] { ++changes; };
        model->onNowPlayingChanged = [this](const std::optional<std::string>& id) { nowPlaying.push_back(id); };
        model->start();
        return *model;
    }
    // Expects the answer before refresh() returns, which holds while the fake answers at once.
    // Tests that set holdAnswers call the model directly instead. The callback also has to run
    // when the model is switched off and asks nobody.
    void refresh() {
        bool done = false;
        model->refresh([&] { done = true; });
        ASSERT_TRUE(done);
    }
    // Reads the store and not the model, so a track that was remembered but never written shows up
    // as a difference.
    std::optional<DormantTrack> storedDormant() {
        const auto data = defaults.data(MediaWidgetModel::kDormantKey);
        return data ? DormantTrack::fromJson(*data) : std::nullopt;
    }

    FakeMediaPlayers players;
    DefaultsStore defaults;
    HandClock clock;
    std::unique_ptr<MediaWidgetModel> model;
    int changes = 0;
    std::vector<std::optional<std::string>> nowPlaying;
};

// The steps form one story: the fake keeps each player's last answer and the model keeps its pause
// time, so a step cannot be moved or run alone.
TEST_F(MediaWidgetModelTest, RefreshesChooseRefuseAndStampThePause) {
    // Each step sets what the players give, refreshes, and checks what is shown.
    struct Step {
        const char* name;
        std::function<void()> set;
        std::optional<Kind> shown;
        // Compared only when a state is shown; the steps without one just fill it in.
        bool shownPlays;
        std::optional<Kind> refusal;
        // A function and not a value, because some expected times are known only after the step
        // has moved the clock and set its answers.
        std::function<std::optional<Date>()> pausedAt;
    };
    auto none = [] { return std::optional<Date>(); };
    std::optional<Date> pausedHere;
    const Step steps[] = {
        {"first seen paused: paused long ago",
         [&] { gives(Kind::spotify, false); },
         Kind::spotify,
         false,
         {},
         [] { return std::optional(MediaRefresh::kDistantPast); }},
        {"the same paused track keeps its time",
         [&] { gives(Kind::spotify, false); },
         Kind::spotify,
         false,
         {},
         [] { return std::optional(MediaRefresh::kDistantPast); }},
        {"both paused: Spotify",
         [&] { gives(Kind::otherPlayer, false); },
         Kind::spotify,
         false,
         {},
         [] { return std::optional(MediaRefresh::kDistantPast); }},
        {"the other plays: the other", [&] { gives(Kind::otherPlayer, true); }, Kind::otherPlayer, true, {}, none},
        {"the playing one pauses: stamped now",
         [&] {
             // Both are now paused, so Spotify is shown again, but the pause time is this moment,
             // kStart plus 5 seconds, and not the distant past of the first three steps, because
             // the track shown before was playing. In the next step the shown player changes while
             // paused, and the time expected is again that step's own.
             gives(Kind::otherPlayer, false);
             pausedHere = clock.now();
         },
         Kind::spotify,
         false,
         {},
         [&] { return pausedHere; }},
        {"Spotify refuses while the other gives a state",
         [&] { players.gives(Kind::spotify, MediaFetch::refused()); },
         Kind::otherPlayer,
         false,
         {},
         [&] { return std::optional(clock.now()); }},
        {"both refuse: Spotify shown as refusing", [&] { players.gives(Kind::otherPlayer, MediaFetch::refused()); },
         std::nullopt, false, Kind::spotify, none},
        {"Spotify refuses and the other quits", [&] { players.quits(Kind::otherPlayer); }, std::nullopt, false,
         Kind::spotify, none},
        {"Spotify plays again", [&] { gives(Kind::spotify, true); }, Kind::spotify, true, {}, none},
    };
    started();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Moving the clock first gives each step its own second, so a time kept from an earlier
        // step cannot pass for a new stamp.
        clock.advance(1);
        step.set();
        refresh();
        EXPECT_EQ(model->state() ? std::optional(model->state()->player) : std::nullopt, step.shown);
        if (model->state()) {
            EXPECT_EQ(model->state()->isPlaying, step.shownPlays);
        }
        EXPECT_EQ(model->refusedPlayer(), step.refusal);
        EXPECT_EQ(model->pausedAt(), step.pausedAt());
    }
}

// Start tells "spotify", the new song tells nothing, the other player taking over tells "mpv" and
// the loss of both tells an empty id: three entries from four refreshes.
TEST_F(MediaWidgetModelTest, NowPlayingIsToldOnlyWhenThePlayerChanges) {
    players.players[Kind::otherPlayer].application = MediaPlayers::Application{"mpv", "mpv Media Player", "mpv"};
    gives(Kind::spotify, true);
    started();
    clock.advance(1);
    gives(Kind::spotify, true, "Another song");
    refresh();
    gives(Kind::spotify, false);
    gives(Kind::otherPlayer, true);
    refresh();
    players.quits(Kind::spotify);
    players.quits(Kind::otherPlayer);
    refresh();
    const std::vector<std::optional<std::string>> expected{"spotify", "mpv", std::nullopt};
    EXPECT_EQ(nowPlaying, expected);
}

TEST_F(MediaWidgetModelTest, PollsEveryFiveSecondsOnlyWhileTheShownTrackPlays) {
    gives(Kind::spotify, true);
    started();
    EXPECT_EQ(players.totalFetches(), 1);  // the first refresh
    // One fetch at the start, none by 4.9 seconds and the second at 5. Ten more seconds bring the
    // polls at 10 and 15, which makes four.
    clock.advance(4.9);
    EXPECT_EQ(players.totalFetches(), 1);
    clock.advance(0.1);
    EXPECT_EQ(players.totalFetches(), 2);
    clock.advance(10);
    EXPECT_EQ(players.totalFetches(), 4);

    gives(Kind::spotify, false);
    clock.advance(5);  // this poll sees the pause
    // Counted after the poll that saw the pause, so the 30 seconds that follow, room for six
    // polls, must add nothing.
    const int afterPause = players.totalFetches();
    clock.advance(30);
    EXPECT_EQ(players.totalFetches(), afterPause);

    // Switched off, a playing player is not polled either.
    gives(Kind::spotify, true);
    // This refresh sees the track playing, which would start the polling again; that makes the
    // switch the only thing that can stop it.
    refresh();
    model->setEnabled(false);
    const int whileOff = players.totalFetches();
    clock.advance(30);
    EXPECT_EQ(players.totalFetches(), whileOff);
}

// Begins with a remembered track, so that switching off has something to clear both in the model
// and in the store.
TEST_F(MediaWidgetModelTest, TheSwitchClearsEverythingAndIsStored) {
    gives(Kind::spotify, true);
    started();
    players.quits(Kind::spotify);
    refresh();
    ASSERT_TRUE(model->dormant());
    ASSERT_TRUE(storedDormant());

    // Clearing the remembered track also removes its stored copy, while the switch itself is
    // written as false, so an off state outlasts the model.
    model->setEnabled(false);
    EXPECT_FALSE(model->state());
    EXPECT_FALSE(model->dormant());
    EXPECT_FALSE(model->pausedAt());
    EXPECT_FALSE(defaults.contains(MediaWidgetModel::kDormantKey));
    EXPECT_EQ(defaults.value(MediaWidgetModel::kEnabledKey), nlohmann::json(false));

    // While off a refresh changes nothing and asks nobody.
    gives(Kind::spotify, true);
    const int fetches = players.totalFetches();
    refresh();
    EXPECT_FALSE(model->state());
    EXPECT_EQ(players.totalFetches(), fetches);

    // On again: refreshed at once; the remembered track does not come back.
    model->setEnabled(true);
    EXPECT_TRUE(model->state());
    EXPECT_FALSE(model->dormant());
    EXPECT_EQ(defaults.value(MediaWidgetModel::kEnabledKey), nlohmann::json(true));

    // A model made over a store that says off starts off.
    MediaWidgetModel again(players, defaults, clock);
    // The switch is read when a model is made. The model made just before this line therefore
    // stays on, and the one made just after it starts off.
    model->setEnabled(false);
    MediaWidgetModel off(players, defaults, clock);
    EXPECT_FALSE(off.isEnabled());
    EXPECT_TRUE(again.isEnabled());
}

TEST_F(MediaWidgetModelTest, TheLastTrackIsRememberedKeptAndRestored) {
    players.players[Kind::otherPlayer].application = MediaPlayers::Application{"mpv", "mpv Media Player", "mpv"};
    gives(Kind::otherPlayer, true, "Tone");
    started();
    clock.advance(2);
    players.quits(Kind::otherPlayer);
    refresh();
    // The time is that of the refresh that found the player gone, kStart plus 2 seconds, and not
    // that of the last reading. The desktop entry is kept so that the player can be opened again
    // later.
    const DormantTrack expected{Kind::otherPlayer, "Tone", "Band", std::nullopt, clock.now(), "mpv"};
    EXPECT_EQ(model->dormant(), expected);
    EXPECT_EQ(storedDormant(), expected);
    // Later refreshes with nothing shown leave it alone.
    clock.advance(60);
    refresh();
    EXPECT_EQ(model->dormant(), expected);

    // Restored at the next launch while younger than a day, else left stored but not shown.
    struct Case {
        const char* name;
        double hoursLater;
        bool shown;
    };
    // 23 hours are 82,800 seconds, under a day's 86,400, and 25 hours are 90,000, over it. Both
    // models share the store and see no players, so what they show can only come from the stored
    // copy, which neither may change.
    for (const Case c : {Case{"23 hours", 23, true}, Case{"25 hours", 25, false}}) {
        SCOPED_TRACE(c.name);
        HandClock later(expected.since.addingSeconds(c.hoursLater * 3600));
        FakeMediaPlayers none;
        MediaWidgetModel restarted(none, defaults, later);
        restarted.start();
        EXPECT_EQ(restarted.dormant().has_value(), c.shown);
        EXPECT_EQ(storedDormant(), expected);
    }

    // Any state shown removes it and its stored copy; reopening used the remembered entry.
    model->reopenDormantPlayer();
    ASSERT_EQ(players.opened.size(), 1u);
    EXPECT_EQ(players.opened[0].second, std::optional<std::string>("mpv"));
    // A paused track of a different player is enough to drop the remembered one.
    gives(Kind::spotify, false);
    refresh();
    EXPECT_FALSE(model->dormant());
    EXPECT_FALSE(defaults.contains(MediaWidgetModel::kDormantKey));
}

// The flip is only the model's expectation; the pause time waits until a reading confirms it.
TEST_F(MediaWidgetModelTest, TogglePlayFlipsAtOnceAndRefreshesAfterTheCommandSettles) {
    gives(Kind::spotify, true);
    started();
    const int changesBefore = changes;
    model->send(MediaCommand::togglePlay());
    ASSERT_TRUE(model->state());
    EXPECT_FALSE(model->state()->isPlaying);
    EXPECT_FALSE(model->pausedAt());  // set only by the refresh that sees the pause
    EXPECT_GT(changes, changesBefore);
    ASSERT_EQ(players.sent.size(), 1u);
    EXPECT_EQ(players.sent[0].second, MediaCommand::togglePlay());

    const int fetches = players.totalFetches();
    // The refresh is due 0.2 seconds after the command: nothing at 0.19, then the last 0.01 sets
    // it off.
    clock.advance(0.19);
    EXPECT_EQ(players.totalFetches(), fetches);
    gives(Kind::spotify, false);  // the player followed; its reading is newer than the flip
    clock.advance(0.01);
    EXPECT_EQ(players.totalFetches(), fetches + 1);
    // Stamped with the time of the refresh, 0.2 seconds after the command, and not with that of
    // the flip.
    EXPECT_EQ(model->pausedAt(), clock.now());
}

TEST_F(MediaWidgetModelTest, SeekHoldsTheTargetUntilTheReportAgreesOrPatienceRunsOut) {
    gives(Kind::spotify, true);
    started();
    const Date asked = clock.now();
    // The target is clamped before it is sent, so the player and the pending seek both get 180.
    model->seek(500);  // past the end of a 180 s track
    ASSERT_EQ(players.sent.size(), 1u);
    EXPECT_EQ(players.sent[0].second, MediaCommand::seek(180));
    ASSERT_TRUE(model->pendingSeek());
    EXPECT_EQ(*model->pendingSeek(), (MediaSeek{180, asked}));
    EXPECT_DOUBLE_EQ(model->displayPosition(asked), 180);

    // The player keeps reporting the old place (its reading taken as the seek was asked): the
    // shown position holds at the target.
    clock.advance(0.2);
    // The refresh after the command has fetched the old reading of 30 by now, and the model shows
    // 180 in its place.
    EXPECT_TRUE(model->pendingSeek());
    EXPECT_DOUBLE_EQ(model->state()->position, 180);
    // No report agrees within four seconds: the seek is dropped and a refresh shows the player's place.
    const int fetches = players.totalFetches();
    // Completes the four seconds. The regular poll is not due until five, so the one extra fetch
    // comes from giving up the seek.
    clock.advance(3.8);
    EXPECT_FALSE(model->pendingSeek());
    EXPECT_EQ(players.totalFetches(), fetches + 1);
    EXPECT_DOUBLE_EQ(model->state()->position, 30);

    // A seek the player follows is confirmed by the next report.
    model->seek(-5);
    EXPECT_EQ(players.sent.back().second, MediaCommand::seek(0));
    players.gives(Kind::spotify, MediaFetch::playing(MediaPlayerState{Kind::spotify, true, "Song", "Band", std::nullopt,
                                                                      0.2, 180, clock.now().addingSeconds(0.2)}));
    clock.advance(0.2);
    EXPECT_FALSE(model->pendingSeek());

    // Without a length nothing is sought.
    players.gives(Kind::spotify, MediaFetch::playing(MediaPlayerState{Kind::spotify, true, "Stream", "Radio",
                                                                      std::nullopt, 10, 0, clock.now()}));
    refresh();
    const size_t sent = players.sent.size();
    // A duration of 0, as a live stream may report, gives nothing to clamp against, so no command
    // goes out and no seek is left pending.
    model->seek(20);
    EXPECT_EQ(players.sent.size(), sent);
    EXPECT_FALSE(model->pendingSeek());
}

// The track is paused, so the shown position does not run on and can be compared exactly.
TEST_F(MediaWidgetModelTest, ScrubbingIsClampedAndToldOnlyOnBeginAndCancel) {
    std::vector<bool> told;
    gives(Kind::spotify, false);
    started();
    model->onScrubbingChanged = [&](bool on) { told.push_back(on); };
    // Without a beginScrub before them, moving and cancelling do nothing and tell nobody.
    model->moveScrub(50);
    model->cancelScrub();
    EXPECT_FALSE(model->scrub());
    EXPECT_TRUE(told.empty());
    model->beginScrub(-3);
    EXPECT_EQ(model->scrub(), 0);
    model->moveScrub(999);
    EXPECT_EQ(model->scrub(), 180);
    // While a scrub is on, the shown position follows it and not the player. Cancelling brings
    // back the player's 30 without sending a seek.
    EXPECT_DOUBLE_EQ(model->displayPosition(clock.now()), 180);
    model->cancelScrub();
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_DOUBLE_EQ(model->displayPosition(clock.now()), 30);
}

TEST_F(MediaWidgetModelTest, OverlappingRefreshesApplyTheirOwnAnswersAndSignalOnlyChanges) {
    gives(Kind::spotify, false);
    started();
    int stateSignals = 0;
    int pausedSignals = 0;
    // Connected after the start, so the signals of the first refresh are not counted.
    QObject::connect(model.get(), &MediaWidgetModel::stateChanged, [&] { ++stateSignals; });
    QObject::connect(model.get(), &MediaWidgetModel::pausedAtChanged, [&] { ++pausedSignals; });
    clock.advance(1);
    gives(Kind::spotify, false);  // the same track, read anew
    players.holdAnswers = true;
    // Called directly because the fixture's refresh() would fail while answers are held. The
    // second call is neither merged with the first nor dropped, so two fetches are waiting.
    model->refresh();
    model->refresh();
    EXPECT_EQ(players.heldCount(), 2u);
    EXPECT_EQ(stateSignals, 0);
    // Releases both. The first moves the fetch time from kStart to one second later and signals;
    // the second brings an equal state and stays silent.
    players.answerHeld();
    // The same reading twice: one change of state (the new fetch time), none of the pause time.
    EXPECT_EQ(stateSignals, 1);
    EXPECT_EQ(pausedSignals, 0);
}

TEST_F(MediaWidgetModelTest, BringingToFrontAndCannedValues) {
    int navigated = 0;
    gives(Kind::spotify, true);
    started();
    model->onNavigateAway = [&] { ++navigated; };
    model->activatePlayer();
    EXPECT_EQ(players.raised, std::vector<Kind>{Kind::spotify});
    EXPECT_EQ(navigated, 1);
    // No refresh follows, so the model still holds the old state; whether the player runs has to
    // be looked up at the moment of the click.
    players.quits(Kind::spotify);
    model->activatePlayer();  // the state still shows, but the player is gone
    EXPECT_EQ(players.raised.size(), 1u);

    // A canned model is given values and a clock, but no players and no store, so starting,
    // refreshing and switching it must work without either. Names it was not handed fall back to
    // defaults, as "Spotify" does here.
    MediaWidgetModel::Canned canned;
    canned.state = track(Kind::otherPlayer, true);
    canned.playerNames[Kind::otherPlayer] = "Rhythmbox";
    MediaWidgetModel gallery(canned, clock);
    gallery.start();
    gallery.refresh();
    gallery.setEnabled(false);
    EXPECT_EQ(gallery.playerName(Kind::otherPlayer), "Rhythmbox");
    EXPECT_EQ(gallery.playerName(Kind::spotify), "Spotify");
    EXPECT_FALSE(defaults.contains(MediaWidgetModel::kEnabledKey));
    // The flag changes the wording of caption and button alike: "Stopped in" goes with "Show", and
    // "Last played in" with "Open".
    EXPECT_EQ(MediaWidgetModel::dormantCaption("mpv", "2 min", false), "Last played in mpv · 2 min");
    EXPECT_EQ(MediaWidgetModel::dormantCaption("mpv", "2 min", true), "Stopped in mpv · 2 min");
    EXPECT_EQ(MediaWidgetModel::dormantButton("mpv", true), "Show mpv");
    EXPECT_EQ(MediaWidgetModel::dormantButton("mpv", false), "Open mpv");
}

TEST_F(MediaWidgetModelTest, PlayerIconIsReadWhileRunningAndKeptForTheRun) {
    MediaWidgetModel& media = started();
    // Never seen running: no icon, and nothing is kept.
    EXPECT_EQ(media.playerIconName(Kind::otherPlayer), std::nullopt);
    // The icon can be looked up now, but the player is not running yet, so there is still none.
    // That miss must not be kept, or the lookup after the refresh would fail as well.
    players.players[Kind::otherPlayer].application = MediaPlayers::Application{"mpv", "mpv Media Player", "mpv"};
    EXPECT_EQ(media.playerIconName(Kind::otherPlayer), std::nullopt);
    gives(Kind::otherPlayer, true);
    refresh();
    EXPECT_EQ(media.playerIconName(Kind::otherPlayer), std::optional<std::string>("mpv"));
    // Gone, the player keeps the icon it had.
    players.quits(Kind::otherPlayer);
    // With the application gone too, the icon below can only be the one the model kept.
    players.players[Kind::otherPlayer].application.reset();
    refresh();
    EXPECT_EQ(media.playerIconName(Kind::otherPlayer), std::optional<std::string>("mpv"));
    // Canned models give what they were handed.
    MediaWidgetModel::Canned canned;
    canned.playerIconNames = {{Kind::spotify, "spotify-client"}};
    MediaWidgetModel gallery(canned, clock);
    EXPECT_EQ(gallery.playerIconName(Kind::spotify), std::optional<std::string>("spotify-client"));
    EXPECT_EQ(gallery.playerIconName(Kind::otherPlayer), std::nullopt);
}

// Covers answers that arrive out of order: an old fetch must not undo what a later refresh has
// found.
TEST_F(MediaWidgetModelTest, AnAnswerThatArrivesAfterThePlayerQuitDoesNotBringItBack) {
    gives(Kind::otherPlayer, true);
    MediaWidgetModel& media = started();
    ASSERT_EQ(media.runningPlayers(), std::set<Kind>{Kind::otherPlayer});
    // The player stops and a refresh asks it; it quits before answering, and the refresh its quit
    // starts finds nothing.
    players.holdAnswers = true;
    media.refresh();
    ASSERT_EQ(players.heldCount(), 1u);
    // The first fetch is already held, so the second refresh is the one that finds no player and
    // remembers the track.
    players.quits(Kind::otherPlayer);
    media.refresh();
    EXPECT_TRUE(media.runningPlayers().empty());
    // The failed call of the first refresh comes back last.
    players.answerHeld();
    EXPECT_TRUE(media.runningPlayers().empty());
    EXPECT_FALSE(media.state().has_value());
    // The late answer must leave the remembered track alone as well as the list of running
    // players.
    ASSERT_TRUE(media.dormant().has_value());
    // No application was set for the player, so its name falls back to "Music", and since it is
    // not running the button offers to open it.
    EXPECT_EQ(MediaWidgetModel::dormantButton(media.playerName(Kind::otherPlayer),
                                              media.runningPlayers().count(Kind::otherPlayer) > 0),
              "Open Music");
}

}  // namespace
}  // namespace corvane
