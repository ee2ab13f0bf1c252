/*
 * Checks how power assertions and window frames show that a video is playing in front. lock turns
 * an assertion's loosely typed fields into a ScreenLock, isPlaying looks for a display lock that
 * belongs to the front process, and actsFor decides whether another process may hold it for the
 * front one. FullScreenWindow::fills is separate and purely geometric.
 */
#include <gtest/gtest.h>

#include "Island/FrontVideo.hpp"

namespace corvane {
namespace {

using namespace VideoInFront;

TEST(VideoInFront, LocksFromAssertions) {
    struct Row {
        const char* name;
        Assertion assertion;
        std::optional<ScreenLock> lock;
    };
    // Only the process id is required. It may arrive as an integer or a double, so 300.0 gives
    // 300, but text is refused. A missing or odd type still gives a lock, just not one on the
    // display.
    const Row rows[] = {
        {"display type",
         {{"AssertPID", 812LL}, {"AssertType", std::string("PreventUserIdleDisplaySleep")}},
         ScreenLock{812, std::nullopt, true}},
        {"system type only",
         {{"AssertPID", 812LL}, {"AssertType", std::string("PreventUserIdleSystemSleep")}},
         ScreenLock{812, std::nullopt, false}},
        {"the true type wins",
         {{"AssertPID", 812LL},
          {"AssertionTrueType", std::string("NoDisplaySleepAssertion")},
          {"AssertType", std::string("PreventUserIdleSystemSleep")}},
         ScreenLock{812, std::nullopt, true}},
        {"on behalf",
         {{"AssertPID", 300.0},
          {"AssertType", std::string("NoDisplaySleepAssertion")},
          {"AssertionOnBehalfOfPID", 812LL}},
         ScreenLock{300, 812, true}},
        {"pid as text", {{"AssertPID", std::string("812")}}, std::nullopt},
        {"no pid", {{"AssertType", std::string("NoDisplaySleepAssertion")}}, std::nullopt},
        {"type of the wrong kind", {{"AssertPID", 5LL}, {"AssertType", 3LL}}, ScreenLock{5, std::nullopt, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lock(row.assertion), row.lock);
    }
}

TEST(VideoInFront, PlayingWhenADisplayLockIsTheFrontsOrOnItsBehalf) {
    // Process 300 holds the lock on behalf of 812, so it counts for either of them.
    const std::vector<ScreenLock> media{{300, 812, true}};
    EXPECT_TRUE(isPlaying(812, media));
    EXPECT_TRUE(isPlaying(300, media));
    EXPECT_FALSE(isPlaying(812, {{900, std::nullopt, true}}));
    EXPECT_FALSE(isPlaying(812, {{812, std::nullopt, false}}));
    EXPECT_FALSE(isPlaying(812, {}));
}

TEST(VideoInFront, AHolderActsForTheFrontBelowTheSession) {
    // The player 812 runs under a wrapper 700 that holds the lock; 50 is the session manager,
    // which is an ancestor of this application too.
    const std::vector<int32_t> chain{812, 700, 50, 1};
    const std::set<int32_t> own{50, 1};
    EXPECT_TRUE(actsFor(812, chain, own));
    EXPECT_TRUE(actsFor(700, chain, own));
    EXPECT_FALSE(actsFor(50, chain, own)) << "the session's own lock counts for nobody";
    EXPECT_FALSE(actsFor(1, chain, own));
    EXPECT_FALSE(actsFor(999, chain, own));
    // With an empty chain even the front process itself isn't accepted.
    EXPECT_FALSE(actsFor(812, {}, own));
}

TEST(FullScreenWindow, FillsWithinOnePoint) {
    const IslandRect screen{0, 0, 1920, 1080};
    struct Row {
        IslandRect window;
        double band;
        bool fills;
    };
    // The band is a strip at the top that the window may leave free. With band 32, a top edge at
    // 33 is one point off and passes, while 33.5 is 1.5 off and fails. The last row has the right
    // size but lies beside the screen.
    const Row rows[] = {
        {{0, 0, 1920, 1080}, 0, true},        {{-1, 1, 1921, 1079}, 0, true}, {{0, 33, 1920, 1047}, 32, true},
        {{0, 33.5, 1920, 1046.5}, 32, false}, {{2, 0, 1918, 1080}, 0, false}, {{0, 0, 1920, 1078}, 0, false},
        {{1920, 0, 1920, 1080}, 0, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FullScreenWindow::fills(row.window, screen, row.band), row.fills) << row.window.y;
}

}  // namespace
}  // namespace corvane
