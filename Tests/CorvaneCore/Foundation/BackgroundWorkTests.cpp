/*
 * Holds tasks open with promises and futures rather than sleeps, so that what BackgroundWork
 * reports can be checked while they are certain to be unfinished, and then lets them end. Its
 * functions take no object, so the state they report is shared between the tests, and each test
 * waits for its tasks before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>

#include "Foundation/BackgroundWork.hpp"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// Tells when the last copy of a task's capture went.
class Goes {
public:
    explicit Goes(std::promise<void>& gone) : gone_(gone) {}
    Goes(const Goes&) = delete;
    Goes& operator=(const Goes&) = delete;
    // Runs once per object, since copying is deleted; a second set_value on the promise would
    // throw out of a destructor and end the program.
    ~Goes() { gone_.set_value(); }

private:
    std::promise<void>& gone_;
};

}  // namespace

TEST(BackgroundWork, IsWaitedForUntilItsTaskAndItsCapturesAreGone) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> gone;
    auto goneFuture = gone.get_future();
    auto held = std::make_shared<Goes>(gone);
    std::weak_ptr<Goes> watch = held;
    // Moving the pointer in leaves the task's capture as the only owner, so the weak pointer can
    // expire only when the capture is destroyed.
    BackgroundWork::start([held = std::move(held), released] { released.wait(); });

    EXPECT_FALSE(BackgroundWork::waitForAll(0ms));
    EXPECT_GE(BackgroundWork::running(), 1);
    EXPECT_FALSE(watch.expired());

    release.set_value();
    ASSERT_TRUE(BackgroundWork::waitForAll(10s));
    // By the time none counts as running, what the task held is gone too.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(goneFuture.wait_for(0ms), std::future_status::ready);
    EXPECT_EQ(BackgroundWork::running(), 0);
}

TEST(BackgroundWork, ATaskThatThrowsStillEnds) {
    BackgroundWork::start([] { throw std::runtime_error("failed on its own"); });
    EXPECT_TRUE(BackgroundWork::waitForAll(10s));
    EXPECT_EQ(BackgroundWork::running(), 0);
}

TEST(BackgroundWork, ManyAtOnceAreAllWaitedFor) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<int> ran{0};
    for (int i = 0; i < 16; ++i)
        BackgroundWork::start([&ran, released] {
            released.wait();
            ++ran;
        });
    EXPECT_GE(BackgroundWork::running(), 16);
    release.set_value();
    ASSERT_TRUE(BackgroundWork::waitForAll(10s));
    EXPECT_EQ(ran.load(), 16);
}
