/*
 * Drives a hold-to-dictate gesture through timed events and checks the effect each one gives, with
 * no real clock or keyboard. Times are plain numbers carried by the events, so a row can sit
 * exactly on a boundary. A gesture keeps its start and its floor between events, which makes the
 * order inside a row matter. The later tests cover interruptions of a hold: their text form, when
 * a hold counts as talking, and how one record collects flags while giving a verdict for each
 * interruption.
 */
#include <gtest/gtest.h>

#include "Dictation/HoldGesture.hpp"

using namespace corvane;
using G = HoldGesture;
using holdInterruption::Verdict;

namespace {

G::Event down(double t) { return {G::KeyDown{t}}; }
G::Event up(double t) { return {G::KeyUp{t}}; }
// A tick reports the key's state as seen at that moment, so isDown false during a hold means the
// release happened without a key up arriving.
G::Event tick(double t, bool isDown) { return {G::Tick{t, isDown}}; }
G::Event cancel() { return {G::Cancel{}}; }

}  // namespace

// Each row feeds one gesture in order, so an effect depends on the events before it. In the first
// row the release at 1.5 is measured from the first key down at 1: 0.5 is above the 0.375 floor
// and finishes. Had the second key down moved the start to 2, the same release would be discarded
// as too short.
TEST(HoldGesture, TransitionTable) {
    struct Case {
        const char* name;
        double floor;
        std::vector<G::Event> events;
        // The names of the effects, one per event, "" for none.
        std::vector<std::string> effects;
        bool recordingAfter;
    } cases[] = {
        {"second key down changes nothing",
         G::minimumHold,
         {down(1), down(2), up(1.5)},
         {"startCapture", "", "finish(released)"},
         false},
        {"idle key up, tick, cancel", G::minimumHold, {up(1), tick(2, false), cancel()}, {"", "", ""}, false},
        {"just below the floor", G::minimumHold, {down(0), up(0.374)}, {"startCapture", "discard(tooShort)"}, false},
        {"exactly the floor counts", G::minimumHold, {down(0), up(0.375)}, {"startCapture", "finish(released)"}, false},
        {"blind floor", G::blindHold, {down(0), up(0.9)}, {"startCapture", "discard(tooShort)"}, false},
        {"tick just under the limit", G::minimumHold, {down(0), tick(119.99, true)}, {"startCapture", ""}, true},
        {"limit while still down, then release",
         G::minimumHold,
         {down(0), tick(120, true), up(121)},
         {"startCapture", "finish(reachedLimit)", ""},
         false},
        {"limit comes before the key's state",
         G::minimumHold,
         {down(0), tick(130, false)},
         {"startCapture", "finish(reachedLimit)"},
         false},
        {"release lost", G::minimumHold, {down(0), tick(2, false)}, {"startCapture", "finish(releaseLost)"}, false},
        {"release lost too soon",
         G::minimumHold,
         {down(0), tick(0.2, false)},
         {"startCapture", "discard(tooShort)"},
         false},
        {"only ticks test the limit", G::minimumHold, {down(0), up(500)}, {"startCapture", "finish(released)"}, false},
        {"cancel, then release",
         G::minimumHold,
         {down(0), cancel(), up(3)},
         {"startCapture", "discard(cancelled)", ""},
         false},
        {"release stamped before the start",
         G::minimumHold,
         {down(10), up(9)},
         {"startCapture", "discard(tooShort)"},
         false},
        {"a new hold after a finish",
         G::blindHold,
         {down(0), up(2), down(5), up(5.5)},
         {"startCapture", "finish(released)", "startCapture", "discard(tooShort)"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No start time means idle, the state in which key up, tick and cancel have no effect.
        G gesture{std::nullopt, c.floor};
        // The loop indexes effects by event number, so a row with unequal lists has to stop the
        // test here instead of reading past the end.
        ASSERT_EQ(c.events.size(), c.effects.size());
        for (size_t i = 0; i < c.events.size(); ++i) {
            const auto effect = gesture.apply(c.events[i]);
            EXPECT_EQ(effect ? std::string(effect->name()) : std::string(), c.effects[i]) << "event " << i;
            // The floor has to survive a finish. In the last row the second hold lasts 5.5 - 5 =
            // 0.5, enough for the ordinary floor but too short for the blind one it still carries.
            EXPECT_EQ(gesture.floor, c.floor);
        }
        EXPECT_EQ(gesture.isRecording(), c.recordingAfter);
    }
}

TEST(HoldGesture, SecondKeyDownKeepsTheFirstStart) {
    G gesture{std::nullopt, G::minimumHold};
    gesture.apply(down(3));
    gesture.apply(down(7));
    EXPECT_EQ(gesture.startedAt, 3.0);
}

TEST(HoldInterruption, RawValuesRoundTrip) {
    for (HoldInterruption i : holdInterruption::allCases) EXPECT_EQ(parseHoldInterruption(toString(i)), i);
    EXPECT_EQ(toString(HoldInterruption::keyOrClick), "keyOrClick");
    EXPECT_FALSE(parseHoldInterruption("click").has_value());
}

// Heard words settle the answer alone, even at 0.1 with no sound. Without them both bounds must be
// met, and both are inclusive: a hold of 1.5 and a peak of 0.02. So 1.49 with a loud 0.5 fails,
// and so does 3 with 0.019.
TEST(HoldInterruption, SoundsLikeTalking) {
    struct Case {
        bool heardWords;
        double heldFor;
        float peak;
        bool talking;
    } cases[] = {
        {true, 0.1, 0, true},      {false, 0.5, 0.9f, false}, {false, 2, 0.02f, true},
        {false, 3, 0.019f, false}, {false, 1.5, 0.02f, true}, {false, 1.49, 0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heardWords << " " << c.heldFor << " " << c.peak);
        EXPECT_EQ(holdInterruption::soundsLikeTalking(c.heardWords, c.heldFor, c.peak), c.talking);
    }
}

// Scrolling carries on whether or not words were heard. A key, click or modifier discards the hold
// while nothing was heard and raises no flag; once words were heard it carries on and the text is
// to be copied.
TEST(HoldInterruptions, VerdictsAndFlags) {
    struct Case {
        HoldInterruption interruption;
        bool heardWords;
        Verdict verdict;
        HoldInterruptions after;
    } cases[] = {
        {HoldInterruption::scroll, false, Verdict::carryOn, {true, false}},
        {HoldInterruption::scroll, true, Verdict::carryOn, {true, false}},
        {HoldInterruption::keyOrClick, false, Verdict::discard, {false, false}},
        {HoldInterruption::keyOrClick, true, Verdict::carryOnThenCopy, {false, true}},
        {HoldInterruption::modifier, false, Verdict::discard, {false, false}},
        {HoldInterruption::modifier, true, Verdict::carryOnThenCopy, {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.interruption)) + (c.heardWords ? " heard" : " silent"));
        HoldInterruptions notes;
        EXPECT_EQ(notes.note(c.interruption, c.heardWords), c.verdict);
        EXPECT_EQ(notes, c.after);
        // A second note of the same kind says the same and flags stay set.
        EXPECT_EQ(notes.note(c.interruption, c.heardWords), c.verdict);
        EXPECT_EQ(notes, c.after);
        EXPECT_EQ(notes.endsQuietlyWhenSilent(), c.after.scrolled);
    }
}

// The last note is one that would give a discard on a fresh record. It must leave both earlier
// flags standing, since they describe the whole hold and not the latest interruption.
TEST(HoldInterruptions, FlagsNeverGoBack) {
    HoldInterruptions notes;
    notes.note(HoldInterruption::modifier, true);
    notes.note(HoldInterruption::scroll, false);
    notes.note(HoldInterruption::keyOrClick, false);
    EXPECT_TRUE(notes.copiesInstead);
    EXPECT_TRUE(notes.scrolled);
}
