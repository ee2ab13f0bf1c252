/*
 * Checks which sounds a level lets through, how a stored level combines with the earlier on/off
 * switch, and how sounds that overlap in time are ranked. Four fixed sounds serve as inputs to the
 * level table and the overlap table. The overlap cases are sequences: each builds one SoundOverlap
 * and feeds it steps in order, because every answer depends on what was admitted before.
 */
#include <gtest/gtest.h>

#include "SoundRules/SoundRules.hpp"

namespace corvane {
namespace {

// The flag and the number are independent: the flag decides whether the important level plays a
// sound, the number ranks it against others. wentWrong outranks done (2 against 1) yet is silent
// at the important level.
const SoundTraits needsYou{"needsYou", true, 3};
const SoundTraits done{"done", true, 1};
const SoundTraits approved{"approved", false, 0};
const SoundTraits wentWrong{"wentWrong", false, 2};

// Counts from a fixed base, so steps can use small offsets: at(0.8) is Date{1000.8}.
Date at(double seconds) { return Date{1000 + seconds}; }

TEST(SoundLevelTest, LevelsLetThroughTheirSounds) {
    struct Case {
        SoundLevel level;
        bool needsYou, done, approved, wentWrong;
    };
    const Case cases[] = {{SoundLevel::off, false, false, false, false},
                          {SoundLevel::important, true, true, false, false},
                          {SoundLevel::all, true, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.level)));
        EXPECT_EQ(soundLevelPlays(c.level, needsYou), c.needsYou);
        EXPECT_EQ(soundLevelPlays(c.level, done), c.done);
        EXPECT_EQ(soundLevelPlays(c.level, approved), c.approved);
        EXPECT_EQ(soundLevelPlays(c.level, wentWrong), c.wentWrong);
    }
}

// Text that is no known level falls back to the switch, so "loud" with false gives off. Matching
// is case-sensitive, which is why "Important" falls back too. A switch that was on maps to
// important, not to all.
TEST(SoundLevelTest, StoredLevelWinsOverTheEarlierSwitch) {
    struct Case {
        std::optional<std::string> stored;
        std::optional<bool> legacy;
        SoundLevel level;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, SoundLevel::important},
        {std::nullopt, false, SoundLevel::off},
        {std::nullopt, true, SoundLevel::important},
        {"all", false, SoundLevel::all},
        {"off", true, SoundLevel::off},
        {"loud", false, SoundLevel::off},
        {"loud", std::nullopt, SoundLevel::important},
        {"Important", false, SoundLevel::off},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        EXPECT_EQ(resolveSoundLevel(c.stored, c.legacy), c.level);
    }
    EXPECT_EQ(parseSoundLevel("important"), SoundLevel::important);
    EXPECT_EQ(parseSoundLevel(""), std::nullopt);
}

// A waiting sound starts when the current one ends: done runs 0 to 0.8, so needsYou arriving at
// 0.3 gets at(0.8). There is one waiting slot, so a higher rank arriving at 0.4 also gets at(0.8)
// instead of queuing behind the first. Rank stops mattering during a 12-second sound, where even
// approved plays at once.
TEST(SoundOverlapTest, AdmitsSkipsAndQueuesByRank) {
    using D = SoundOverlap::Decision;
    struct Step {
        const SoundTraits* sound;
        double length, time;
        D decision;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"first plays at once", {{&done, 0.8, 0, SoundOverlap::Now{}}}},
        {"lower rank skipped", {{&done, 0.8, 0, SoundOverlap::Now{}}, {&approved, 0.5, 0.3, SoundOverlap::Skip{}}}},
        {"higher rank waits", {{&done, 0.8, 0, SoundOverlap::Now{}}, {&needsYou, 0.5, 0.3, SoundOverlap::At{at(0.8)}}}},
        {"a later one takes over the waiting slot",
         {{&done, 0.8, 0, SoundOverlap::Now{}},
          {&wentWrong, 0.5, 0.3, SoundOverlap::At{at(0.8)}},
          {&needsYou, 0.5, 0.4, SoundOverlap::At{at(0.8)}}}},
        {"equal rank skipped", {{&needsYou, 0.8, 0, SoundOverlap::Now{}}, {&needsYou, 0.8, 0.2, SoundOverlap::Skip{}}}},
        {"a long sound is played over",
         {{&needsYou, 12, 0, SoundOverlap::Now{}}, {&approved, 0.5, 1, SoundOverlap::Now{}}}},
        {"after the end plays at once",
         {{&needsYou, 0.8, 0, SoundOverlap::Now{}}, {&approved, 0.5, 0.8, SoundOverlap::Now{}}}},
        {"a negative length counts as none",
         {{&needsYou, -3, 0, SoundOverlap::Now{}}, {&approved, 0.5, 0.01, SoundOverlap::Now{}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundOverlap overlap;
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.sound->name);
            EXPECT_EQ(overlap.admit(*step.sound, step.length, at(step.time)), step.decision);
        }
    }
    // A skipped sound changes nothing.
    SoundOverlap overlap;
    overlap.admit(done, 0.8, at(0));
    // This is a copy, so a later change to overlap shows up as a difference. If a skip moved
    // lastEnd, later sounds would wait for one that never played.
    const SoundOverlap before = overlap;
    overlap.admit(approved, 0.5, at(0.3));
    EXPECT_EQ(overlap.last, before.last);
    EXPECT_EQ(overlap.lastEnd, before.lastEnd);
}

}  // namespace
}  // namespace corvane
