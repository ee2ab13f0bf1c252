/*
 * Checks the rules for stopping or refusing keep awake on a low battery, for how long a notice
 * stays, and for holding the computer awake while agents work.
 */
#include <gtest/gtest.h>

#include "KeepAwake/KeepAwakePolicy.hpp"

namespace corvane {
namespace {

using namespace KeepAwakePolicy;

TEST(KeepAwakePolicy, BatteryCutoffStopsOnlyBelowItOnBattery) {
    // The cutoff itself is still allowed: 20% runs on, 19% stops. A cutoff of 0 turns the rule
    // off, and an unknown charge does not stop anything. A refusal must exist exactly when
    // shouldStop() is true.
    struct Case {
        int64_t cutoff;
        std::optional<int64_t> percentage;
        bool onBattery, stops;
    } cases[] = {{20, 19, true, true}, {20, 20, true, false},  {20, std::nullopt, true, false},
                 {0, 5, true, false},  {20, 19, false, false}, {50, 40, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cutoff) + " " + std::to_string(c.percentage.value_or(-1)));
        EXPECT_EQ(shouldStop(c.cutoff, c.percentage, c.onBattery), c.stops);
        EXPECT_EQ(refusal(c.cutoff, c.percentage, c.onBattery).has_value(), c.stops);
    }
    EXPECT_EQ(refusal(20, 19, true),
              "The battery is below 20%, where keep awake stops. Plug in, or lower the cutoff in Settings.");
    EXPECT_EQ(stoppedMessage(30), "Keep awake stopped: the battery went below 30%.");
}

TEST(KeepAwakePolicy, StoppedNoticeStaysFiveMinutesAfterItWasSeen) {
    const Date seen{1000};
    // A notice not yet seen has no time to count from, so it stays.
    EXPECT_TRUE(keepsStoppedNotice(std::nullopt, seen));
    EXPECT_TRUE(keepsStoppedNotice(seen, seen.addingSeconds(299)));
    EXPECT_FALSE(keepsStoppedNotice(seen, seen.addingSeconds(300)));
}

TEST(KeepAwakePolicy, AgentsCountAsBusyForTwoMinutesAfter) {
    const Date now{5000};
    EXPECT_TRUE(agentsBusy(true, std::nullopt, now));
    EXPECT_FALSE(agentsBusy(false, std::nullopt, now));
    EXPECT_TRUE(agentsBusy(false, now.addingSeconds(-119), now));
    EXPECT_FALSE(agentsBusy(false, now.addingSeconds(-120), now));
    // An end time in the future, as after a clock set back, does not count as recent.
    EXPECT_FALSE(agentsBusy(false, now.addingSeconds(10), now));
}

TEST(KeepAwakePolicy, AgentHoldFollowsPowerAndSettings) {
    // On mains power the cutoff is ignored, so 10% under a cutoff of 50 still holds. On battery
    // the second argument must allow the hold, and the charge must not be below the cutoff.
    EXPECT_TRUE(holdsForAgents(true, false, true, 50, 10, false));
    EXPECT_FALSE(holdsForAgents(true, false, true, 0, 90, true));
    EXPECT_TRUE(holdsForAgents(true, true, true, 20, 20, true));
    EXPECT_FALSE(holdsForAgents(true, true, true, 20, 19, true));
    EXPECT_FALSE(holdsForAgents(false, true, true, 0, 90, false));
    EXPECT_FALSE(holdsForAgents(true, true, false, 0, 90, false));
}

}  // namespace
}  // namespace corvane
