/*
 * Checks when the island is hidden, compact or expanded, and how long it lingers after its last
 * reason to show. LastShown::record keeps the time of that last reason, resolve reads it to choose
 * the presentation, and lingerDeadline tells when the choice will next change by time alone. The
 * current time is passed in everywhere, so the four-second limits are tested without waiting. The
 * last test covers the hold flags and the width sums.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Island/IslandPresentation.hpp"

namespace corvane {
namespace {

using Rules = IslandPresentationRules;
constexpr Date kNow{1767225600};

IslandHolds holdsOf(int64_t bits) { return IslandHolds{bits}; }

// The rules run from strongest to weakest: no screen, a hold, permission to rest, a waiting
// session or the pointer at the top, then the linger.
TEST(IslandPresentation, ResolveTakesTheFirstRuleThatHolds) {
    struct Case {
        const char* name;
        bool hasTargetScreen;
        bool canRest;
        int64_t holds;
        bool awaitingOwner;
        bool pointerAtTop;
        std::optional<Date> lastShown;
        IslandPresentation expected;
    };
    const int64_t every = IslandHolds::pinned | IslandHolds::peeked | IslandHolds::hotkey | IslandHolds::dictating |
                          IslandHolds::scrubbing | IslandHolds::onboarding | IslandHolds::notes | IslandHolds::dropping;
    // The linger covers ages from 0 up to but not including 4 seconds: 3.9 is compact and 4.0 is
    // hidden. A stamp in the future has a negative age and is treated as ended; otherwise a clock
    // set back by an hour would keep the island up for that hour.
    const Case cases[] = {
        {"no screen beats every hold", false, true, every, true, true, kNow, IslandPresentation::hidden},
        {"a peek alone expands", true, false, IslandHolds::peeked, false, false, std::nullopt,
         IslandPresentation::expanded},
        {"a hold beats rest", true, true, IslandHolds::dropping, false, false, std::nullopt,
         IslandPresentation::expanded},
        {"rest", true, true, 0, false, false, std::nullopt, IslandPresentation::compact},
        {"a waiting session", true, false, 0, true, false, std::nullopt, IslandPresentation::compact},
        {"pointer at the top", true, false, 0, false, true, std::nullopt, IslandPresentation::compact},
        {"linger just begun", true, false, 0, false, false, kNow, IslandPresentation::compact},
        {"linger 3.9 s on", true, false, 0, false, false, kNow.addingSeconds(-3.9), IslandPresentation::compact},
        {"linger ended at 4 s", true, false, 0, false, false, kNow.addingSeconds(-4.0), IslandPresentation::hidden},
        {"clock set back: a stamp in the future", true, false, 0, false, false, kNow.addingSeconds(0.5),
         IslandPresentation::hidden},
        {"clock set back by an hour", true, false, 0, false, false, kNow.addingSeconds(3600),
         IslandPresentation::hidden},
        {"nothing at all", true, false, 0, false, false, std::nullopt, IslandPresentation::hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rules::resolve(c.hasTargetScreen, c.canRest, holdsOf(c.holds), c.awaitingOwner, c.pointerAtTop,
                                 c.lastShown, kNow),
                  c.expected);
    }
}

// A deadline exists only when the linger is all that keeps the island up. It is the stamp plus 4
// seconds, not the current time plus 4, so a stamp one second old leaves 3. At that very moment
// resolve already answers hidden, so one wake-up at the deadline is enough.
TEST(IslandPresentation, LingerDeadline) {
    struct Case {
        const char* name;
        bool canRest;
        int64_t holds;
        bool awaitingOwner;
        std::optional<Date> lastShown;
        std::optional<Date> expected;
    };
    const Date stamp = kNow.addingSeconds(-1);
    const Case cases[] = {
        {"resting needs no wake-up", true, 0, false, stamp, std::nullopt},
        {"a peek holds", false, IslandHolds::peeked, false, stamp, std::nullopt},
        {"a waiting session holds", false, 0, true, stamp, std::nullopt},
        {"no stamp", false, 0, false, std::nullopt, std::nullopt},
        {"stamp now", false, 0, false, kNow, kNow.addingSeconds(4)},
        {"stamp a second ago", false, 0, false, stamp, stamp.addingSeconds(4)},
        {"clock set back: stamp after now", false, 0, false, kNow.addingSeconds(3600), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rules::lingerDeadline(c.canRest, holdsOf(c.holds), c.awaitingOwner, c.lastShown, kNow), c.expected);
    }
}

TEST(IslandPresentation, MayRest) {
    struct Case {
        bool topPanelShows, onStandIn, hidesWhenIdle, hasContent, expected;
    };
    const Case cases[] = {
        {true, true, true, false, false}, {true, true, true, true, true},     {true, false, true, false, true},
        {true, true, false, false, true}, {false, false, false, true, false}, {false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.topPanelShows << c.onStandIn << c.hidesWhenIdle << c.hasContent);
        EXPECT_EQ(Rules::mayRest(c.topPanelShows, c.onStandIn, c.hidesWhenIdle, c.hasContent), c.expected);
    }
}

TEST(IslandPresentation, RecordStampsOnceAfterTheLastReason) {
    Rules::LastShown last;
    // A peek expands the island but doesn't count as a reason to linger, so closing one can't
    // start the four seconds.
    last.record(holdsOf(IslandHolds::peeked), false, kNow);
    EXPECT_EQ(last.date, std::nullopt) << "a peek is no reason";

    last.record(holdsOf(0), true, kNow);
    EXPECT_EQ(last.date, kNow);
    // Pinned counts even with a peek beside it; only a peek on its own is left out.
    last.record(holdsOf(IslandHolds::pinned | IslandHolds::peeked), false, kNow.addingSeconds(1));
    EXPECT_EQ(last.date, kNow.addingSeconds(1)) << "the date follows the clock while reasons last";

    const Date gone = kNow.addingSeconds(2);
    last.record(holdsOf(0), false, gone);
    EXPECT_EQ(last.date, gone) << "the first evaluation without a reason stamps its time";
    // If this call moved the date, repeated evaluations would push the end of the linger back each
    // time and the island would never hide.
    last.record(holdsOf(IslandHolds::peeked), false, kNow.addingSeconds(3));
    EXPECT_EQ(last.date, gone) << "later evaluations without a reason leave it";

    // The same limits as in resolve's table, now counted from the stamp that record left behind.
    EXPECT_EQ(Rules::resolve(true, false, holdsOf(0), false, false, last.date, gone.addingSeconds(3.9)),
              IslandPresentation::compact);
    EXPECT_EQ(Rules::resolve(true, false, holdsOf(0), false, false, last.date, gone.addingSeconds(4.0)),
              IslandPresentation::hidden);
}

TEST(IslandPresentation, HoldsAndChrome) {
    IslandHolds holds;
    holds.insert(IslandHolds::notes);
    holds.insert(IslandHolds::peeked);
    // The flags are single bits: 256 for notes plus 2 for peeked.
    EXPECT_EQ(holds.rawValue, 258);
    // removing returns a changed copy, so peeked is still set in holds below, whereas remove
    // changes the set itself.
    EXPECT_TRUE(holds.removing(IslandHolds::peeked) == holdsOf(256));
    holds.remove(IslandHolds::notes);
    EXPECT_TRUE(holds.contains(IslandHolds::peeked));
    EXPECT_FALSE(holds.contains(IslandHolds::notes));

    // The island is 60 points wider than the panel and the body 29 wider. panelWidth undoes
    // islandWidth.
    EXPECT_EQ(IslandChrome::islandWidth(300), 360);
    EXPECT_EQ(IslandChrome::bodyWidth(300), 329);
    EXPECT_EQ(IslandChrome::panelWidth(360), 300);
}

}  // namespace
}  // namespace corvane
