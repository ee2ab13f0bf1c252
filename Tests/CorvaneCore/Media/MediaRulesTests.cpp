/*
 * Checks the rules that turn readings from several media players into what is shown. One player's
 * state or refusal is chosen first; the pause time, the remembered track and the displayed
 * position then follow from comparing the old and new states. A seek the user made is held over
 * the readings until one agrees with it. The present is passed in, so the cases run without a
 * clock or a player.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Media/MediaRefresh.hpp"

namespace corvane {
namespace {

using Kind = MediaPlayerKind;
constexpr Date kNow{2000000};

// The cases below build on these numbers: position 30 of 180, read at kNow.
MediaPlayerState state(Kind player, bool playing, std::string title = "Song") {
    return MediaPlayerState{player, playing, std::move(title), "Band", std::nullopt, 30, 180, kNow};
}

MediaReading gave(Kind player, bool playing) { return {player, MediaFetch::playing(state(player, playing))}; }
MediaReading nothing(Kind player) { return {player, MediaFetch::nothing()}; }
MediaReading refused(Kind player) { return {player, MediaFetch::refused()}; }

TEST(MediaRefreshTest, ChoiceAndRefusal) {
    // A playing track beats a paused one, and Spotify wins between equals. A refusal is shown only
    // when no player gave a state, so a player that works hides another one's refusal.
    struct Case {
        const char* name;
        std::vector<MediaReading> readings;
        std::optional<Kind> shown;
        std::optional<Kind> refusal;
    };
    const Case cases[] = {
        {"both playing: Spotify", {gave(Kind::spotify, true), gave(Kind::otherPlayer, true)}, Kind::spotify, {}},
        {"Spotify paused, other playing",
         {gave(Kind::spotify, false), gave(Kind::otherPlayer, true)},
         Kind::otherPlayer,
         {}},
        {"both paused: Spotify", {gave(Kind::spotify, false), gave(Kind::otherPlayer, false)}, Kind::spotify, {}},
        {"Spotify refuses, other plays",
         {refused(Kind::spotify), gave(Kind::otherPlayer, true)},
         Kind::otherPlayer,
         {}},
        {"both refuse: Spotify shown as refusing",
         {refused(Kind::spotify), refused(Kind::otherPlayer)},
         {},
         Kind::spotify},
        {"only the other refuses", {nothing(Kind::spotify), refused(Kind::otherPlayer)}, {}, Kind::otherPlayer},
        {"Spotify refuses alone", {refused(Kind::spotify)}, {}, Kind::spotify},
        {"nothing running", {}, {}, {}},
        {"running but stopped", {nothing(Kind::spotify), nothing(Kind::otherPlayer)}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = MediaRefresh::chosenState(MediaRefresh::candidates(c.readings));
        EXPECT_EQ(chosen ? std::optional(chosen->player) : std::nullopt, c.shown);
        EXPECT_EQ(MediaRefresh::refusalToShow(c.readings), c.refusal);
        // Players that refuse or have nothing to play still count as running.
        EXPECT_EQ(MediaRefresh::runningPlayers(c.readings).size(), c.readings.size());
    }
}

TEST(MediaRefreshTest, PauseTime) {
    const Date earlier{1000};
    // A pause time exists only while the next state is paused. A track first seen already paused
    // gets the distant past, since its pause was not observed and must not look recent. For the
    // same paused track the known time is kept, as repeated readings would otherwise keep
    // restarting it. A change of title or player starts from kNow.
    struct Case {
        const char* name;
        std::optional<MediaPlayerState> next;
        std::optional<MediaPlayerState> shown;
        std::optional<Date> pausedAt;
        std::optional<Date> expected;
    };
    const Case cases[] = {
        {"nothing next", std::nullopt, state(Kind::spotify, false), earlier, std::nullopt},
        {"playing next", state(Kind::spotify, true), state(Kind::spotify, false), earlier, std::nullopt},
        {"first seen already paused", state(Kind::spotify, false), std::nullopt, std::nullopt,
         MediaRefresh::kDistantPast},
        {"first seen paused keeps a known time", state(Kind::spotify, false), std::nullopt, earlier, earlier},
        {"a playing track pauses", state(Kind::spotify, false), state(Kind::spotify, true), std::nullopt, kNow},
        {"the same paused track again", state(Kind::spotify, false), state(Kind::spotify, false), earlier, earlier},
        {"the same paused track without a time", state(Kind::spotify, false), state(Kind::spotify, false), std::nullopt,
         kNow},
        {"another track while paused", state(Kind::spotify, false, "Other"), state(Kind::spotify, false), earlier,
         kNow},
        {"another player while paused", state(Kind::otherPlayer, false), state(Kind::spotify, false), earlier, kNow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaRefresh::newPauseTime(c.next, c.shown, c.pausedAt, kNow), c.expected);
    }
}

TEST(MediaRefreshTest, DormantFollowsTheShownState) {
    auto shown = state(Kind::otherPlayer, true);
    shown.artworkURL = "file:///art.png";
    // The first argument is the state shown until now, the second the one that follows it. The
    // track is remembered when something shown gives way to nothing, with kNow as the time it went
    // away.
    const auto remembered = MediaRefresh::updatedDormant(shown, std::nullopt, kNow, "mpv");
    ASSERT_TRUE(remembered);
    EXPECT_EQ(*remembered, (DormantTrack{Kind::otherPlayer, "Song", "Band", "file:///art.png", kNow, "mpv"}));
    EXPECT_FALSE(MediaRefresh::updatedDormant(std::nullopt, shown, kNow, "mpv"));
    // Another player took over, so there is nothing to remember.
    EXPECT_FALSE(MediaRefresh::updatedDormant(shown, state(Kind::spotify, false), kNow, std::nullopt));
}

TEST(MediaRefreshTest, DisplayPosition) {
    auto playing = state(Kind::spotify, true);  // 30 s of 180 at kNow
    auto endless = playing;
    // A duration of 0 means the length is unknown, which lifts the upper limit: 30 + 500 = 530
    // instead of 180.
    endless.duration = 0;
    // A playing position is the reported one plus the time since fetchedAt: 30 + 5 = 35. A paused
    // one stays at 30, and a scrub in progress overrides both.
    struct Case {
        const char* name;
        std::optional<double> scrub;
        std::optional<MediaPlayerState> state;
        double later;
        double expected;
    };
    const Case cases[] = {
        {"scrub wins", 12, playing, 5, 12},
        {"nothing shown", std::nullopt, std::nullopt, 5, 0},
        {"paused stays", std::nullopt, state(Kind::spotify, false), 5, 30},
        {"playing moves on", std::nullopt, playing, 5, 35},
        {"held at the end", std::nullopt, playing, 500, 180},
        {"no length keeps growing", std::nullopt, endless, 500, 530},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(MediaRefresh::displayPosition(c.scrub, c.state, kNow.addingSeconds(c.later)), c.expected);
    }
}

TEST(MediaRefreshTest, ClampedPosition) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(MediaRefresh::clampedPosition(-5, 300), 0);
    EXPECT_DOUBLE_EQ(MediaRefresh::clampedPosition(500, 300), 300);
    EXPECT_DOUBLE_EQ(MediaRefresh::clampedPosition(42, 300), 42);
    // NaN compares false with everything, so a plain minimum and maximum could let it through; it
    // must become 0.
    EXPECT_DOUBLE_EQ(MediaRefresh::clampedPosition(nan, 300), 0);
    EXPECT_DOUBLE_EQ(MediaRefresh::clampedPosition(500, 0), 500);
}

TEST(MediaRefreshTest, ReconcileHoldsUntilAReportAgrees) {
    const MediaSeek seek{60, kNow};
    const auto track = MediaPauseStamp::identity(state(Kind::spotify, true));
    auto reading = state(Kind::spotify, true);
    reading.fetchedAt = kNow.addingSeconds(2);
    // The seek to 60 has run for 2 s, so 62 is expected. The report of 63.6 is 1.6 off and does
    // not agree yet.
    reading.position = 63.6;
    auto held = MediaRefresh::reconcile(reading, seek, track);
    EXPECT_TRUE(held.keepSeek);
    ASSERT_TRUE(held.state);
    // The reading is passed on with the expected position in place of its own. Its fetchedAt
    // stays, so the display goes on counting from the moment the 62 belongs to.
    EXPECT_DOUBLE_EQ(held.state->position, 62);
    EXPECT_EQ(held.state->fetchedAt, reading.fetchedAt);

    // Now 0.2 from the expected 62, close enough to confirm the seek; the report passes unchanged
    // and the seek is dropped.
    reading.position = 61.8;
    const auto confirmed = MediaRefresh::reconcile(reading, seek, track);
    EXPECT_FALSE(confirmed.keepSeek);
    EXPECT_EQ(confirmed.state, reading);

    // The seek belongs to one track, so a different player's state is not moved to its position.
    const auto other = MediaRefresh::reconcile(state(Kind::otherPlayer, true), seek, track);
    EXPECT_FALSE(other.keepSeek);
    EXPECT_EQ(other.state, state(Kind::otherPlayer, true));

    const auto gone = MediaRefresh::reconcile(std::nullopt, seek, track);
    EXPECT_FALSE(gone.keepSeek);
    EXPECT_FALSE(gone.state);
}

}  // namespace
}  // namespace corvane
