/*
 * Checks the polling wait against the real clock: early success, giving up, scaling and a change
 * made by another thread. Upper limits leave seconds of slack, since a loaded machine may delay
 * any sleep. Expected deadlines come from patience where the scale variable could alter them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

TEST(WaitUntil, AnswersAsSoonAsTheConditionHolds) {
    int checks = 0;
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil([&] { return ++checks == 3; }, 60s));
    EXPECT_EQ(checks, 3);
    // Long before the minute it may wait, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(WaitUntil, GivesUpAfterTheTimeOutWithOneLastCheck) {
    auto started = std::chrono::steady_clock::now();
    int checks = 0;
    // The count never goes below zero, so this wait has to run out.
    EXPECT_FALSE(waitUntil([&] { return ++checks < 0; }, 100ms));
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, patience(100ms));
    EXPECT_LT(waited, patience(100ms) + 10s);
    // One check enters the loop and another follows the deadline, however slowly the thread is
    // scheduled.
    EXPECT_GE(checks, 2);

    // A condition that comes true right at the end still counts.
    auto deadline = std::chrono::steady_clock::now() + 50ms;
    // This deadline was taken before the wait began, so the wait's own, at least 50 ms long,
    // cannot end sooner.
    EXPECT_TRUE(waitUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, 50ms));
}

TEST(WaitUntil, GivesABusyMachineSixTimesTheQuietTimeUpToAMinute) {
    EXPECT_GE(patience(5s), 5s);
    EXPECT_EQ(patience(90s), 90s);  // never shorter than asked
    // The exact values below hold only for the default factor of 6.
    if (std::getenv("CORVANE_TEST_WAIT_SCALE")) return;
    EXPECT_EQ(patience(5s), 30s);
    EXPECT_EQ(patience(300ms), 1800ms);
    EXPECT_EQ(patience(20s), 60s);
}

TEST(WaitUntil, SeesWhatAnotherThreadDoes) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(30ms);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    worker.join();
    std::promise<int> promise;
    auto future = promise.get_future();
    EXPECT_FALSE(isReady(future));
    promise.set_value(1);
    EXPECT_TRUE(isReady(future));
}

}  // namespace
}  // namespace corvane::test
