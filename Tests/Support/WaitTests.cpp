#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

TEST(WaitUntil, AnswersAsSoonAsTheConditionHolds) {
    int checks = 0;
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil([&] { return ++checks == 3; }, 5s));
    EXPECT_EQ(checks, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST(WaitUntil, GivesUpAfterTheTimeOutWithOneLastCheck) {
    auto started = std::chrono::steady_clock::now();
    int checks = 0;
    EXPECT_FALSE(waitUntil([&] { return ++checks < 0; }, 100ms));
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 2s);
    EXPECT_GE(checks, 2);

    // A condition that comes true right at the end still counts.
    auto deadline = std::chrono::steady_clock::now() + 50ms;
    EXPECT_TRUE(waitUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, 50ms));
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
