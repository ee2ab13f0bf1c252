/*
 * Checks the rules that watch a running call: whether audio arrives on both sides, when a stream
 * is restarted, when the microphone was muted, and which calendar event fits. Time is passed in as
 * an argument, so the tests step through seconds without waiting. Several of the objects keep
 * state between looks, so the order of calls inside a test matters, and most cases sit just on
 * either side of a limit. The last test sends generated speech through the command-line program,
 * so the level rules also meet real recordings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "Audio/CallChannelHealth.hpp"
#include "CallDetection/CallMuteLabels.hpp"
#include "CallDetection/CallStartCheck.hpp"
#include "CallNotes/CallEventMatch.hpp"
#include "CallWatch/CallTapWatch.hpp"
#include "CallWatch/MuteTimeline.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// Seconds after a fixed moment. Whole seconds are held exactly at this size, so limits such as 3
// or 45 s can be tested right on the boundary.
Date at(double seconds) { return Date{1'800'000'000 + seconds}; }
// Negative numbers stand for "never", which keeps the tables below plain numbers.
std::optional<Date> maybe(double seconds) { return seconds < 0 ? std::nullopt : std::optional<Date>(at(seconds)); }

// A side is missing once three seconds have passed since its start or its last input, whichever is
// later. In the last row the input at 5 is older than the start at 10, so at 12.9 only 2.9 s have
// gone by. A side that never started is not missing.
TEST(CallChannelHealthTests, MissingSides) {
    struct Case {
        double since, lastInput, now;
        bool missing;
    };
    // -1 stands for none.
    for (const auto& c : std::vector<Case>{{-1, -1, 100, false},
                                           {-1, 1, 100, false},
                                           {0, -1, 2.9, false},
                                           {0, -1, 3, true},
                                           {0, 5, 7.9, false},
                                           {0, 5, 8, true},
                                           {10, 5, 12.9, false}}) {
        SCOPED_TRACE(testing::Message() << c.since << " " << c.lastInput << " " << c.now);
        CallChannelHealth::Side side{maybe(c.since), maybe(c.lastInput), std::nullopt, false};
        EXPECT_EQ(CallChannelHealth::isMissing(side, at(c.now)), c.missing);
    }
}

// Silence on one side is judged only while the other is speaking. If the other side spoke less
// than five seconds ago the flag is set afresh; after that it keeps its value, so a pause in the
// talk neither raises nor clears a warning.
TEST(CallChannelHealthTests, StickyFlagsOfACall) {
    struct Case {
        const char* what;
        bool before;
        CallChannelHealth::Side yours, theirs;
        bool muted;
        bool yoursMissing, theirsMissing;
    };
    using S = CallChannelHealth::Side;
    // Started at 0 and without input, so at second 20 this side is well past the three seconds;
    // whether it is reported then depends on the rest of the row.
    const S quietSince0{at(0), std::nullopt, std::nullopt, false};
    for (const auto& c : std::vector<Case>{
             {"the other side spoke 1 s ago", false, quietSince0, {at(0), at(20), at(19), true}, false, true, false},
             {"it spoke 5 s ago: false stays", false, quietSince0, {at(0), at(20), at(15), true}, false, false, false},
             {"it spoke 5 s ago: true stays", true, quietSince0, {at(0), at(20), at(15), true}, false, true, false},
             {"muted clears at once", true, quietSince0, {at(0), at(20), at(19), true}, true, false, false},
             {"the microphone heard",
              true,
              {at(0), at(19), at(19), true},
              {at(0), at(20), at(19), true},
              false,
              false,
              false},
             {"the person talks to a quiet tap", false, {at(0), at(20), at(19), true}, quietSince0, false, false, true},
             {"a side not started is never missing",
              true,
              {std::nullopt, {}, {}, false},
              {at(0), at(20), at(19), true},
              false,
              false,
              false},
         }) {
        SCOPED_TRACE(c.what);
        CallChannelHealth health;
        // Both flags start from the same value, so the rows beginning with true also show that a
        // healthy side is cleared.
        health.yoursMissing = health.theirsMissing = c.before;
        health.update(c.yours, c.theirs, c.muted, at(20));
        EXPECT_EQ(health.yoursMissing, c.yoursMissing);
        EXPECT_EQ(health.theirsMissing, c.theirsMissing);
    }
}

// A tap that delivers input but has never been heard to carry sound counts as refused after 45 s.
// Anything heard rules that out, even at 300 s. In a room there is no other side to compare with,
// so a microphone without input is reported after ten seconds on its own.
TEST(CallChannelHealthTests, PermissionAndRoomLimits) {
    struct Case {
        bool room;
        double now;
        bool heardAnything;
        bool yoursMissing, theirsNotAllowed;
    };
    for (const auto& c : std::vector<Case>{{false, 44.9, false, false, false},
                                           {false, 45, false, false, true},
                                           {false, 300, true, false, false},
                                           {true, 9.9, false, false, false},
                                           {true, 10, false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.room << " " << c.now);
        CallChannelHealth health;
        // Set beforehand so that update() has to clear them: before 45 s, and always in the room,
        // where neither flag about the other side applies.
        health.theirsMissing = health.theirsNotAllowed = true;
        // Input up to the present moment, so what differs between the rows is only whether
        // anything was heard in it.
        const CallChannelHealth::Side tap{at(0), at(c.now), std::nullopt, c.heardAnything};
        const CallChannelHealth::Side mic{at(0), std::nullopt, std::nullopt, false};
        if (c.room)
            health.update(mic, at(c.now));
        else
            health.update({at(0), at(c.now), std::nullopt, true}, tap, false, at(c.now));
        EXPECT_EQ(health.yoursMissing, c.yoursMissing);
        EXPECT_EQ(health.theirsNotAllowed, c.theirsNotAllowed);
        if (c.room) {
            EXPECT_FALSE(health.theirsMissing);
        }
    }
}

// reached tells a tap that could not start from one that runs but stays silent. Both are missing
// while the person talks, but only the second is taken as a refusal.
TEST(CallChannelHealthTests, ATapThatNeverStartedIsMissingButNotRefused) {
    CallChannelHealth health;
    CallChannelHealth::Side tap{at(0), std::nullopt, std::nullopt, false, false};
    const CallChannelHealth::Side talking{at(0), at(100), at(100), true};
    health.update(talking, tap, false, at(100));
    EXPECT_TRUE(health.theirsMissing);
    EXPECT_FALSE(health.theirsNotAllowed) << "nothing to tap is no refusal";
    tap.reached = true;
    health.update(talking, tap, false, at(100));
    EXPECT_TRUE(health.theirsNotAllowed) << "a started tap with only silence is";
}

// Buffers count as input only once a sound has come since the stream started. With a start at 5, a
// sound at 4 belongs to the time before, so the buffer at 12 is ignored and 4 is returned; a sound
// at 6 makes it count and gives 12. Without a start or a sound, buffers never count.
TEST(CallChannelHealthTests, MicrophoneInput) {
    struct Case {
        double lastBuffer, lastSound, started, expected;
    };
    for (const auto& c : std::vector<Case>{
             {12, 4, 5, 4}, {12, 6, 5, 12}, {-1, 6, 5, 6}, {3, 6, 5, 6}, {12, -1, 5, -1}, {12, 6, -1, 6}}) {
        SCOPED_TRACE(testing::Message() << c.lastBuffer << " " << c.lastSound << " " << c.started);
        EXPECT_EQ(CallChannelHealth::microphoneInput(maybe(c.lastBuffer), maybe(c.lastSound), maybe(c.started)),
                  maybe(c.expected));
    }
}

TEST(CallChannelHealthTests, Levels) {
    // No samples must give 0 and not the result of dividing by zero.
    EXPECT_EQ(CallChannelHealth::level(std::span<const float>()), 0.0f);
    EXPECT_EQ(CallChannelHealth::level(std::span<const int16_t>()), 0.0f);
    const std::vector<int16_t> full(480, 32767), lowest(480, -32768), zeros(480, 0);
    EXPECT_FLOAT_EQ(CallChannelHealth::level(full), 1.0f);
    // Samples are scaled by 32767, so the lowest value of -32768 lies slightly above 1.
    EXPECT_GT(CallChannelHealth::level(lowest), 1.0f);
    EXPECT_EQ(CallChannelHealth::level(zeros), 0.0f);
    // The sine runs for about 25.5 periods. The part of a period left over shifts the mean a
    // little, which the tolerance of 1e-3 below allows for.
    const std::vector<float> loud(480, 0.02f), soft(480, 0.005f), edge(4, 0.01f), sine = [] {
        std::vector<float> wave(1600);
        for (size_t i = 0; i < wave.size(); ++i) wave[i] = 0.5f * std::sin(float(i) * 0.1f);
        return wave;
    }();
    EXPECT_TRUE(CallChannelHealth::isSpeech(CallChannelHealth::level(loud)));
    EXPECT_FALSE(CallChannelHealth::isSpeech(CallChannelHealth::level(soft)));
    EXPECT_GT(CallChannelHealth::level(soft), 0.0f);
    // The limit itself is already speech.
    EXPECT_TRUE(CallChannelHealth::isSpeech(0.01f));
    // A sine of amplitude 0.5 has a root mean square of 0.5 / √2, about 0.354; a peak or a plain
    // average would give another value.
    EXPECT_NEAR(CallChannelHealth::level(sine), 0.5f / std::sqrt(2.0f), 1e-3);
}

// shouldRestart() both answers and remembers: a yes starts the next wait and doubles it. It must
// therefore be asked in the order of time, and a yes has to be acted on.
TEST(MicRestartTests, WaitDoublesToItsCapAndADeviceChangeStartsAgain) {
    MicRestart restart;
    std::vector<double> tries;
    for (int second = 0; second <= 130; ++second)
        if (restart.shouldRestart(at(second), std::nullopt, std::nullopt, false)) tries.push_back(second);
    // The gaps are 2, 4, 8, 16 and then 30 s, where the doubling would have given 32.
    EXPECT_EQ(tries, (std::vector<double>{0, 2, 6, 14, 30, 60, 90, 120}));
    EXPECT_EQ(restart.wait, MicRestart::longestWait);

    // The last try was at 120 and the next was due at 150, but a device change is answered at
    // once. It also sets the wait back, so the next try comes two seconds later, at 123.
    EXPECT_TRUE(restart.shouldRestart(at(121), std::nullopt, std::nullopt, true));
    EXPECT_EQ(restart.wait, MicRestart::firstWait);
    EXPECT_FALSE(restart.shouldRestart(at(122), std::nullopt, std::nullopt, false));
    EXPECT_TRUE(restart.shouldRestart(at(123), std::nullopt, std::nullopt, false));

    MicRestart fresh;
    // Input 1 s before the stream's start is the old stream's: stalled 2 s after the start.
    EXPECT_FALSE(fresh.shouldRestart(at(11), at(10), at(9), false));
    EXPECT_TRUE(fresh.shouldRestart(at(12), at(10), at(9), false));
    // Input of this stream makes it healthy and resets the wait.
    EXPECT_FALSE(fresh.shouldRestart(at(13), at(10), at(12.5), false));
    EXPECT_EQ(fresh, MicRestart{});
}

// A mute is seen only at a look, so the stretch starts at the last look before it, here 10.0 and
// not 10.3: the switch happened somewhere in between. An unknown reading neither ends nor splits a
// stretch, and the end is the first look that shows the microphone open.
TEST(MuteTimelineTests, ReadingsMakeStretches) {
    MuteTimeline timeline;
    timeline.observe(false, at(10.0));
    timeline.observe(true, at(10.3));
    timeline.observe(std::nullopt, at(10.45));
    timeline.observe(true, at(10.6));
    timeline.observe(false, at(10.9));
    ASSERT_EQ(timeline.stretches.size(), 1u);
    EXPECT_EQ(timeline.stretches[0], (MuteTimeline::Stretch{at(10.0), at(10.9)}));
    EXPECT_EQ(timeline.lastLook, at(10.9));
    struct Case {
        double moment;
        bool muted;
    };
    // The start belongs to the stretch and the end does not.
    for (const auto& c : std::vector<Case>{{9.99, false}, {10.0, true}, {10.5, true}, {10.9, false}}) {
        SCOPED_TRACE(c.moment);
        EXPECT_EQ(timeline.isMuted(at(c.moment)), c.muted);
    }

    MuteTimeline first;
    // With no earlier look to go back to, the stretch starts at the reading itself, and it has no
    // end yet.
    first.observe(true, at(5));
    EXPECT_EQ(first.stretches, (std::vector<MuteTimeline::Stretch>{{at(5), std::nullopt}}));
    EXPECT_TRUE(first.isMuted());
    const auto before = first;
    // An unknown reading moves lastLook on but leaves the open stretch alone.
    first.observe(std::nullopt, at(6));
    EXPECT_EQ(first.stretches, before.stretches);
    EXPECT_EQ(first.lastLook, at(6));

    // A stretch without an end is kept however late the moment is, since the mute still goes on.
    first.forget(at(100'000));
    EXPECT_EQ(first.stretches.size(), 1u);
    first.observe(false, at(7));
    first.forget(at(7));
    EXPECT_EQ(first.stretches.size(), 1u);  // ended at 7, not before it
    first.forget(at(7.01));
    EXPECT_TRUE(first.stretches.empty());
}

// The label says what pressing the button would do, so "Unmute" means muted now. A checked state,
// where there is one, decides for labels such as "Mute". In a browser the label must speak of the
// microphone, as a bare "Mute" there gives no answer.
TEST(CallMuteLabelsTests, Wording) {
    using F = CallMuteLabels::Family;
    struct Case {
        const char* label;
        std::optional<bool> checked;
        F family;
        std::optional<bool> muted;
    };
    for (const auto& c : std::vector<Case>{
             {"Unmute", std::nullopt, F::app, true},
             {"Unmute", std::nullopt, F::browser, std::nullopt},
             {"Mute", true, F::app, true},
             {"Mute", false, F::app, false},
             {"Mute", std::nullopt, F::app, false},
             {"Mute", true, F::browser, std::nullopt},
             {"Mute microphone", true, F::browser, true},
             {"Mute microphone", false, F::browser, false},
             {"Turn off microphone (⌘ + d)", std::nullopt, F::browser, false},
             {"  Activar el micrófono.  ", std::nullopt, F::browser, true},
             {"Mute (M) (beta", std::nullopt, F::app, std::nullopt},
             {"Mute (M) (Ctrl+Shift+M)", std::nullopt, F::app, false},
             {"DESACTIVAR\tMI   MICRÓFONO:", std::nullopt, F::browser, false},
             {"Silenciar micrófono", true, F::browser, true},
             {"Anular silencio", std::nullopt, F::app, true},
             {"Silenciarme", std::nullopt, F::browser, std::nullopt},
             {"Mute Self", true, F::app, true},
             {"Mute Self", false, F::app, false},
             {"Mute Self", std::nullopt, F::app, std::nullopt},
             {"Mute yourself", true, F::app, true},
             {"Mute yourself", true, F::browser, std::nullopt},
             {"Enmudecerse a sí mismo", true, F::app, true},
             {"Silenciarse", false, F::app, false},
             {"Settings", true, F::app, std::nullopt},
             {"", std::nullopt, F::app, std::nullopt},
         }) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CallMuteLabels::isMuted(c.label, c.checked, c.family), c.muted);
    }
}

// The host decides, whatever its case, and subdomains of a known host count. A known name in the
// path does not, and neither does one that merely ends in the same letters, such as
// notzoomgov.com. An address without a scheme is accepted.
TEST(CallMuteLabelsTests, CallPagesAndHints) {
    struct Case {
        const char* address;
        bool callPage;
    };
    for (const auto& c : std::vector<Case>{{"https://teams.cloud.microsoft/", true},
                                           {"https://EU.Teams.Cloud.Microsoft/v2", true},
                                           {"https://zoomgov.com/j/1", true},
                                           {"https://us06web.zoom.us/wc/1", true},
                                           {"https://teams.microsoft.com/l/meetup-join/x", true},
                                           {"https://discord.com/channels/1/2", false},
                                           {"https://example.com/teams.cloud.microsoft", false},
                                           {"notzoomgov.com", false},
                                           {"meet.google.com", true},
                                           {"not an address", false},
                                           {"", false}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(CallMuteLabels::isCallPage(c.address), c.callPage);
    }
    // The hint needs both a word for the microphone and the shortcut with D; the word alone or
    // another letter is not enough.
    EXPECT_TRUE(CallMuteLabels::looksLikeMeetMicButton("Microphone (Ctrl + D)"));
    EXPECT_TRUE(CallMuteLabels::looksLikeMeetMicButton("Turn off microphone (⌘ + d)"));
    EXPECT_TRUE(CallMuteLabels::looksLikeMeetMicButton("Mic (Control + D)"));
    EXPECT_FALSE(CallMuteLabels::looksLikeMeetMicButton("Microphone"));
    EXPECT_FALSE(CallMuteLabels::looksLikeMeetMicButton("Camera (Ctrl + E)"));
}

// The check closes five seconds after all is good, or at 30 s from the first update if that state
// is never reached. The first update in a block therefore sets the time from which the 30 s run.
TEST(CallStartCheckTests, Courses) {
    {
        SCOPED_TRACE("both sides heard at 29 s finish at 34 s");
        CallStartCheck check(false);
        check.update(false, false, false, false, false, at(0));
        // Both sides are heard one second before the 30 s are up. The five seconds still run in
        // full, so the check is showing at 33.9 and closes at 34.
        check.update(true, false, true, false, false, at(29));
        check.update(true, false, true, false, false, at(33.9));
        EXPECT_TRUE(check.isShowing);
        check.update(true, false, true, false, false, at(34));
        EXPECT_FALSE(check.isShowing);
        EXPECT_TRUE(check.finished);
    }
    {
        SCOPED_TRACE("the microphone heard, the other side never");
        CallStartCheck check(false);
        check.update(false, false, false, false, false, at(0));
        check.update(true, false, false, false, false, at(2));
        check.update(true, false, false, false, false, at(30));
        EXPECT_TRUE(check.finished);
        // The check ends at 30 s without claiming that the other side was heard: its mark stays at
        // waiting.
        EXPECT_EQ(check.them, CallStartCheck::Mark::waiting);
    }
    {
        SCOPED_TRACE("a refusal clears allGoodAt; the 5 s run anew");
        CallStartCheck check(false);
        check.update(true, false, true, false, false, at(0));
        EXPECT_EQ(check.allGoodAt, at(0));
        // The refusal wipes the good state from second 0. The count starts again at 4, when it is
        // gone, so the end comes at 9 and not at 5.
        check.update(true, true, true, false, false, at(3));
        EXPECT_TRUE(check.hasRefusal());
        EXPECT_EQ(check.allGoodAt, std::nullopt);
        check.update(true, false, true, false, false, at(4));
        check.update(true, false, true, false, false, at(8.9));
        EXPECT_TRUE(check.isShowing);
        check.update(true, false, true, false, false, at(9));
        EXPECT_FALSE(check.isShowing);
    }
    {
        SCOPED_TRACE("in the room");
        CallStartCheck check(true);
        // In the room the other side has no mark, and what is reported about it is ignored, so the
        // flags set here cause no refusal.
        check.update(false, false, true, true, true, at(0));
        EXPECT_EQ(check.them, std::nullopt);
        EXPECT_FALSE(check.hasRefusal());
        check.update(false, false, false, false, false, at(30));
        EXPECT_TRUE(check.finished);
    }
}

// Texts are matched exactly, including case; an unknown or absent one gives no value rather than a
// default.
TEST(OtherSideHistoryTests, StoredTexts) {
    EXPECT_EQ(parseOtherSideHistory("worked"), OtherSideHistory::worked);
    EXPECT_EQ(parseOtherSideHistory("refused"), OtherSideHistory::refused);
    EXPECT_EQ(parseOtherSideHistory("Refused"), std::nullopt);
    EXPECT_EQ(parseOtherSideHistory("refusd"), std::nullopt);
    EXPECT_EQ(parseOtherSideHistory(std::nullopt), std::nullopt);
    EXPECT_EQ(toString(OtherSideHistory::refused), "refused");
}

// The questions a look asked, in order.
struct Asked {
    bool app = false, others = false;
    std::string order;
    CallTapWatch::Action look(CallTapWatch& watch, double now, double since, double sound, bool speakers) {
        order.clear();
        // The two questions are passed as functions so that look() can leave them unasked when the
        // answer would not matter.
        return watch.look(
            at(now), at(since), maybe(sound), speakers,
            [&] {
                order += "app ";
                return app;
            },
            [&] {
                order += "others ";
                return others;
            });
    }
};

// Each look adds one entry to a window of the last ten, telling whether the speakers were in use.
// At least half of them lead to the question about other sound, fewer to the question about the
// app. Recent sound ends the look before either question is asked.
TEST(CallTapWatchTests, QuestionsAskedOnlyWhenNeeded) {
    using A = CallTapWatch::Action;
    {
        SCOPED_TRACE("sound 9 s ago resets the restarts");
        CallTapWatch watch(false);
        watch.restarts = 3;
        watch.restartedAt = at(50);
        Asked asked{true, false, {}};
        // The sound is nine seconds old at every look, which still counts as recent, so the
        // earlier three restarts are forgotten. Ten looks also fill the window exactly.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(asked.look(watch, 60 + i, 0, 51 + i, true), A::none);
        EXPECT_EQ(watch.restarts, 0);
        EXPECT_EQ(watch.restartedAt, std::nullopt);
        EXPECT_EQ(asked.order, "");
        EXPECT_EQ(watch.speaking.size(), CallTapWatch::window);
    }
    {
        SCOPED_TRACE("4 of 10 looks speaking: others not asked");
        CallTapWatch watch(false);
        Asked asked{true, false, {}};
        // Six quiet looks and three speaking ones, then a tenth that speaks, make four of ten:
        // just under half.
        for (int i = 0; i < 6; ++i) asked.look(watch, i, 0, -1, false);
        for (int i = 6; i < 9; ++i) asked.look(watch, i, 0, -1, true);
        EXPECT_EQ(asked.look(watch, 10, 0, -1, true), A::restartBoth);
        EXPECT_EQ(asked.order, "app ");
    }
    {
        SCOPED_TRACE("5 of 10 speaking, nothing else plays");
        CallTapWatch watch(false);
        Asked asked{true, false, {}};
        // One speaking look more than in the block above makes five of ten, and the other branch
        // is taken. As nothing else plays, the fault is put on the call tap alone, and the app is
        // not asked.
        for (int i = 0; i < 5; ++i) asked.look(watch, i, 0, -1, false);
        for (int i = 5; i < 9; ++i) asked.look(watch, i, 0, -1, true);
        EXPECT_EQ(asked.look(watch, 10, 0, -1, true), A::restartCallTap);
        EXPECT_EQ(asked.order, "others ");
        EXPECT_EQ(watch.restarts, 1);
    }
    {
        SCOPED_TRACE("silent between words, no speakers case");
        // Created for an app that is silent between words. Other sound is playing, and here look()
        // stops without asking about the app, although asked.app would say yes.
        CallTapWatch watch(true);
        Asked asked{true, true, {}};
        for (int i = 0; i < 10; ++i) asked.look(watch, i, 0, -1, true);
        EXPECT_EQ(asked.look(watch, 10, 0, -1, true), A::none);
        EXPECT_EQ(asked.order, "others ");
    }
    {
        SCOPED_TRACE("an earlier restartBoth, then the speakers case");
        CallTapWatch watch(false);
        Asked asked{true, true, {}};
        // This first restart at 10 is counted, which is why the later looks end with the speakers
        // and not with another restart of the tap.
        EXPECT_EQ(asked.look(watch, 10, 0, -1, false), A::restartBoth);
        asked.others = false;
        // From here the stream counts as started at 10. Nothing happens until 20 s after that,
        // even though the window has long been full of speaking looks.
        for (int i = 11; i < 30; ++i) EXPECT_EQ(asked.look(watch, i, 10, -1, true), A::none);
        EXPECT_EQ(asked.look(watch, 30, 10, -1, true), A::useSpeakers);
        EXPECT_TRUE(watch.usingSpeakers);
        // Once the speakers are used, look() asks nothing and changes nothing more.
        EXPECT_EQ(asked.look(watch, 100, 10, -1, true), A::none);
        EXPECT_EQ(asked.order, "");
    }
}

// Ids are compared exactly: "discord" is known while "Discord" is not.
TEST(CallTapWatchTests, SilentApps) {
    for (const char* id : {"com.hnc.Discord", "discord", "com.discordapp.Discord"})
        EXPECT_TRUE(CallTapWatch::isSilentBetweenWords(id)) << id;
    for (const char* id : {"Discord", "us.zoom.Zoom", ""}) EXPECT_FALSE(CallTapWatch::isSilentBetweenWords(id)) << id;
}

// Ids are matched whole and with their case, so "Zoom" is known and "zoom" is not. Browsers give
// no provider, since any service can run in them.
TEST(CallEventMatchTests, ProviderOfLinuxApps) {
    using P = MeetingLink::Provider;
    struct Case {
        const char* id;
        std::optional<P> provider;
    };
    for (const auto& c : std::vector<Case>{{"us.zoom.xos", P::zoom},
                                           {"Zoom", P::zoom},
                                           {"us.zoom.Zoom", P::zoom},
                                           {"zoom", std::nullopt},
                                           {"com.microsoft.teams", P::teams},
                                           {"teams-for-linux", P::teams},
                                           {"com.github.IsmaelMartinez.teams_for_linux", P::teams},
                                           {"webex", P::webex},
                                           {"Cisco-Systems.Spark", P::webex},
                                           {"discord", P::discord},
                                           {"com.discordapp.Discord", P::discord},
                                           {"com.hnc.Discord", P::discord},
                                           {"chromium", std::nullopt},
                                           {"firefox", std::nullopt}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CallEventMatch::provider(c.id), c.provider);
    }
}

// The call starts at second 0. An event qualifies if it is not an all-day one, starts within 900 s
// on either side, and has a meeting link or more than one attendee. Among those, one for the
// site's provider goes before a nearer one without it, then the smallest distance decides.
TEST(CallEventMatchTests, Pick) {
    using P = MeetingLink::Provider;
    using C = CallEventMatch::Candidate;
    const C zoomLater{"Zoom", at(300), at(900), false, P::zoom, 1, {}};
    const C twoNear{"Two", at(-120), at(600), false, std::nullopt, 2, {"Ana"}};
    const C oneNoLink{"One", at(0), at(600), false, std::nullopt, 1, {}};
    const C allDay{"Day", at(0), at(86400), true, P::zoom, 5, {}};
    // No attendees at all, but the link is enough, and a start exactly 900 s away is still
    // accepted.
    const C edge{"Edge", at(900), at(1000), false, P::teams, 0, {}};
    const C tooEarly{"Early", at(-900.5), at(0), false, P::teams, 3, {}};
    struct Case {
        const char* what;
        std::vector<C> candidates;
        std::optional<P> site;
        std::optional<std::string> title;
    };
    for (const auto& c : std::vector<Case>{{"none", {}, std::nullopt, std::nullopt},
                                           {"all-day and one attendee", {allDay, oneNoLink}, P::zoom, std::nullopt},
                                           {"the site's event", {twoNear, zoomLater}, P::zoom, "Zoom"},
                                           {"no site: the nearest", {zoomLater, twoNear}, std::nullopt, "Two"},
                                           {"900 s counts", {edge}, std::nullopt, "Edge"},
                                           {"900.5 s before does not", {tooEarly}, P::teams, std::nullopt},
                                           {"equally near: the first",
                                            {edge, C{edge.title + "2", at(-900), {}, false, P::teams, 0, {}}},
                                            std::nullopt,
                                            "Edge"}}) {
        SCOPED_TRACE(c.what);
        const auto event = CallEventMatch::pick(c.candidates, at(0), c.site);
        EXPECT_EQ(event ? std::optional<std::string>(event->title) : std::nullopt, c.title);
    }
}

// Blank names, mail addresses, phone numbers and room codes are not shown as a person. Neither a
// digit nor capitals alone rule a name out, as "Ana2 López" and "BOB" show, and space around a
// name is removed.
TEST(CallEventMatchTests, DisplayNames) {
    struct Case {
        std::optional<std::string> name, shown;
    };
    for (const auto& c : std::vector<Case>{{std::nullopt, std::nullopt},
                                           {"   ", std::nullopt},
                                           {"ana@example.com", std::nullopt},
                                           {"ROOM 4B-201", std::nullopt},
                                           {"+34 600 123 456", std::nullopt},
                                           {"  Ana2 López\n", "Ana2 López"},
                                           {"BOB", "BOB"}}) {
        SCOPED_TRACE(c.name.value_or("(none)"));
        EXPECT_EQ(CallEventMatch::displayName(c.name), c.shown);
    }
}

// A flite recording with a second of digital silence before it, read through `call-rules level`
// in 100 ms buffers.
struct LevelRow {
    float level;
    bool sound, speech;
};
// One row per 100 ms buffer. A failed run is only noted here and may give too few rows, so the
// callers check the sizes before they use an index.
std::vector<LevelRow> levels(const std::filesystem::path& wav) {
    const auto run =
        test::ChildProcess::run(CALL_RULES_PROGRAM, {"level", "--wav=" + wav.string(), "--buffer-ms=100", "/dev/null"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::vector<LevelRow> rows;
    std::istringstream lines(run.out);
    for (std::string index, start, level, sound, speech; lines >> index >> start >> level >> sound >> speech;)
        rows.push_back({std::stof(level.substr(6)), sound == "sound=yes", speech == "speech=yes"});
    return rows;
}

// ASSERT needs a function without a result and leaves only this helper, so a failed step is
// recorded but the test goes on to its next line.
void sox(const std::vector<std::string>& arguments) {
    const auto run = test::ChildProcess::run("sox", arguments, {}, std::chrono::seconds(60));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
}

TEST(CallChannelLevelTests, SpeechRecordingInBuffers) {
    test::TemporaryFolder folder;
    const auto spoken = folder.path() / "spoken.wav", padded = folder.path() / "padded.wav",
               quiet = folder.path() / "quiet.wav", floats = folder.path() / "float.wav";
    const auto flite = test::ChildProcess::run(
        "flite",
        {"-voice", "slt", "-t", "The meeting starts now and we go through the plan for the week.", "-o",
         spoken.string()},
        {}, std::chrono::seconds(60));
    ASSERT_EQ(flite.exitStatus, 0) << flite.err;
    // Puts one second of silence in front, which makes the first ten buffers of 100 ms exactly
    // zero.
    sox({spoken.string(), "-b", "16", "-e", "signed-integer", padded.string(), "pad", "1"});
    // A hundredth of the volume brings speech below the limit of 0.01 but keeps it above zero, so
    // that sound and speech can be told apart.
    sox({padded.string(), "-b", "16", "-e", "signed-integer", quiet.string(), "vol", "0.01"});
    sox({padded.string(), "-b", "32", "-e", "floating-point", floats.string()});

    const auto loud = levels(padded);
    // Stops the test unless there are enough rows for the ten silent buffers and the speech
    // counted after them.
    ASSERT_GT(loud.size(), 20u);
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loud[i].level, 0.0f);
        EXPECT_FALSE(loud[i].sound);
        EXPECT_FALSE(loud[i].speech);
    }
    const size_t speechBuffers = size_t(std::count_if(loud.begin() + 10, loud.end(), [](auto& r) { return r.speech; }));
    // Doubling the count avoids a division: more than half of the buffers after the silence must
    // be speech. Pauses between words keep it from being all of them.
    EXPECT_GT(speechBuffers * 2, loud.size() - 10) << speechBuffers << " of " << loud.size() - 10;

    const auto lowered = levels(quiet);
    ASSERT_EQ(lowered.size(), loud.size());
    // Some lowered buffers are still sound though none is speech, which shows that the two answers
    // use different limits.
    EXPECT_TRUE(std::any_of(lowered.begin(), lowered.end(), [](auto& r) { return r.sound; }));
    EXPECT_TRUE(std::none_of(lowered.begin(), lowered.end(), [](auto& r) { return r.speech; }));

    const auto asFloats = levels(floats);
    ASSERT_EQ(asFloats.size(), loud.size());
    // The same recording as float samples must give the same levels. The tolerance leaves room for
    // the slightly different scaling of 16-bit samples.
    for (size_t i = 0; i < loud.size(); ++i) EXPECT_NEAR(asFloats[i].level, loud[i].level, 1e-4) << i;
}

}  // namespace
}  // namespace corvane
