/*
 * Checks the state machine that decides when an audio tap is started, held or stopped. evaluate
 * takes the player's state on each read and stops a tap after three paused reads in a row;
 * listened takes how long the tap has heard silence and sends it to rest when that lasts too long.
 * A resting tap remembers the playback state and track it stopped on, and wakes only when those
 * change in a way that promises sound. A tap that was woken is on trial and gets a shorter
 * allowance of silence.
 */
#include <gtest/gtest.h>

#include "Audio/TapLifecycle.hpp"

namespace corvane {
namespace {

using Action = TapLifecycle::Action;
const TapLifecycle::Track kSong = std::vector<std::string>{"spotify", "Song", "Artist"};
const TapLifecycle::Track kOther = std::vector<std::string>{"spotify", "Other", "Artist"};

// Leaves the other fields at their initial values, so comparing with this also checks that no
// missed reads or trial remain.
TapLifecycle restingWith(bool isPlaying, TapLifecycle::Track track) {
    TapLifecycle lifecycle;
    lifecycle.resting = TapLifecycle::Report{isPlaying, std::move(track)};
    return lifecycle;
}

TEST(TapLifecycle, EvaluateTable) {
    struct Case {
        const char* name;
        TapLifecycle before;
        bool enabled, isPlaying, isRunning;
        TapLifecycle::Track track;
        Action action;
        TapLifecycle after;
    };
    TapLifecycle missed;
    // Two missed reads are one short of a stop, and the trial flag is set as well. Rows starting
    // from here show what each outcome clears: playing resets the count but keeps the trial, while
    // a start or a stop clears both.
    missed.missedReads = 2;
    missed.onTrial = true;
    TapLifecycle trial;
    trial.onTrial = true;
    const TapLifecycle fresh;
    TapLifecycle missedOne;
    missedOne.missedReads = 1;
    const Case cases[] = {
        {"off, running", restingWith(true, kSong), false, true, true, kSong, Action::stop, fresh},
        {"off, idle", missed, false, true, false, kSong, Action::hold, fresh},
        {"on, idle, playing", missed, true, true, false, kSong, Action::start, fresh},
        {"on, running, playing", missed, true, true, true, kSong, Action::hold, trial},
        {"on, idle, paused", missed, true, false, false, kSong, Action::hold, trial},
        {"on, running, paused counts", fresh, true, false, true, kSong, Action::hold, missedOne},
        {"third missed read stops", missed, true, false, true, kSong, Action::stop, fresh},
        {"resting, running, playing", restingWith(false, kSong), true, true, true, kSong, Action::hold, fresh},
        {"resting, running, paused", restingWith(false, kSong), true, false, true, kSong, Action::hold, missedOne},
        {"resting, idle, paused", restingWith(true, kSong), true, false, false, kSong, Action::hold,
         restingWith(false, kSong)},
        {"resting, same song", restingWith(true, kSong), true, true, false, kSong, Action::hold,
         restingWith(true, kSong)},
        {"resting, nil tracks equal", restingWith(true, std::nullopt), true, true, false, std::nullopt, Action::hold,
         restingWith(true, std::nullopt)},
        {"resting, next song wakes", restingWith(true, kSong), true, true, false, kOther, Action::start, trial},
        {"resting, play after pause wakes", restingWith(false, kSong), true, true, false, kSong, Action::start, trial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, because evaluate changes the object and the table is const. The state
        // afterwards matters as much as the action: for "resting, idle, paused" the action is
        // hold, but the remembered report turns to paused, and that is what lets the same song
        // wake the tap when it plays again.
        TapLifecycle lifecycle = c.before;
        EXPECT_EQ(lifecycle.evaluate(c.enabled, c.isPlaying, c.isRunning, c.track), c.action);
        EXPECT_EQ(lifecycle, c.after);
    }
}

TEST(TapLifecycle, PausedTapStopsOnTheThirdReadInARow) {
    TapLifecycle lifecycle;
    EXPECT_EQ(lifecycle.evaluate(true, false, true, kSong), Action::hold);
    EXPECT_EQ(lifecycle.evaluate(true, false, true, kSong), Action::hold);
    // Playing in between starts the count again.
    EXPECT_EQ(lifecycle.evaluate(true, true, true, kSong), Action::hold);
    // If the playing read hadn't cleared the two earlier misses, this would be the third and would
    // stop the tap.
    EXPECT_EQ(lifecycle.evaluate(true, false, true, kSong), Action::hold);
    EXPECT_EQ(lifecycle.evaluate(true, false, true, kSong), Action::hold);
    EXPECT_EQ(lifecycle.evaluate(true, false, true, kSong), Action::stop);
    EXPECT_EQ(lifecycle.missedReads, 0);
}

TEST(TapLifecycle, SilenceAllowances) {
    struct Case {
        bool onTrial;
        // No value means that the tap is hearing sound. The allowance is 180 seconds, or 30 on
        // trial, and reaching it exactly is enough to stop.
        std::optional<double> quietFor;
        Action action;
    };
    const Case cases[] = {
        {false, std::nullopt, Action::hold}, {false, 179.9, Action::hold}, {false, 180, Action::stop},
        {true, 29.9, Action::hold},          {true, 30, Action::stop},     {true, std::nullopt, Action::hold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onTrial << " " << c.quietFor.value_or(-1));
        TapLifecycle lifecycle;
        lifecycle.onTrial = c.onTrial;
        // Starts with a missed read, so the stop rows also prove that going to rest clears the
        // count.
        lifecycle.missedReads = 1;
        EXPECT_EQ(lifecycle.listened(c.quietFor, true, kSong), c.action);
        if (c.action == Action::stop) {
            EXPECT_EQ(lifecycle, restingWith(true, kSong));
            EXPECT_TRUE(lifecycle.isResting());
        } else {
            EXPECT_FALSE(lifecycle.isResting());
            // Hearing sound ends the trial, while silence still within the allowance keeps it
            // going.
            EXPECT_EQ(lifecycle.onTrial, c.onTrial && c.quietFor.has_value());
        }
    }
}

TEST(TapLifecycle, RestThenNextSongThenShortRestAgain) {
    TapLifecycle lifecycle;
    // A first start from a fresh state isn't on trial, so the silence that follows is measured
    // against the full 180 seconds.
    EXPECT_EQ(lifecycle.evaluate(true, true, false, kSong), Action::start);
    EXPECT_EQ(lifecycle.listened(180, true, kSong), Action::stop);
    // The same song is still playing, so starting again would only hear the same silence. The next
    // song is a reason to try, but on trial, and 30 seconds then suffice to rest again.
    EXPECT_EQ(lifecycle.evaluate(true, true, false, kSong), Action::hold);
    EXPECT_EQ(lifecycle.evaluate(true, true, false, kOther), Action::start);
    EXPECT_TRUE(lifecycle.onTrial);
    EXPECT_EQ(lifecycle.listened(30, true, kOther), Action::stop);
    EXPECT_TRUE(lifecycle.isResting());
    EXPECT_FALSE(lifecycle.onTrial);
}

}  // namespace
}  // namespace corvane
