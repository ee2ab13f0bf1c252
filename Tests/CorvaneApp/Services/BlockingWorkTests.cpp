#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using corvane::test::waitUntil;

namespace {

// Spins until `flag` is set; false when it is not set within the test's patience, so a broken
// hand-off fails the test instead of hanging it.
bool awaitFlag(const std::atomic<bool>& flag) {
    auto deadline = std::chrono::steady_clock::now() + test::patience(std::chrono::seconds(5));
    while (!flag) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

}  // namespace

class BlockingWorkTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
};

TEST_F(BlockingWorkTest, RunsOffTheMainThreadWhileTheMainThreadKeepsWorking) {
    QObject owner;
    QThread* mainThread = QThread::currentThread();
    std::atomic<bool> mainThreadTicked{false};
    std::atomic<QThread*> workThread{nullptr};
    QThread* doneThread = nullptr;
    std::optional<int> value;

    // The work waits until the main thread has handled an event of its own, which it can only do
    // when the work does not hold it up.
    BlockingWork::run(
        &owner,
        [&] {
            workThread = QThread::currentThread();
            return awaitFlag(mainThreadTicked) ? 42 : -1;
        },
        [&](int result) {
            doneThread = QThread::currentThread();
            value = result;
        });
    QTimer::singleShot(0, &owner, [&] { mainThreadTicked = true; });

    ASSERT_TRUE(waitUntil([&] { return value.has_value(); }));
    EXPECT_EQ(*value, 42);
    EXPECT_NE(workThread.load(), mainThread);
    EXPECT_EQ(doneThread, mainThread);
}

TEST_F(BlockingWorkTest, EachCallerGetsItsOwnValueInEitherOrder) {
    QObject owner;
    std::atomic<bool> releaseFirst{false};
    std::vector<std::string> arrivals;
    // The first call is held until the second has delivered, so they finish out of order.
    BlockingWork::run(
        &owner, [&] { return std::string(awaitFlag(releaseFirst) ? "slow" : "held up"); },
        [&](std::string result) { arrivals.push_back(result); });
    BlockingWork::run(
        &owner, [] { return std::string("quick"); },
        [&](std::string result) {
            arrivals.push_back(result);
            releaseFirst = true;
        });
    ASSERT_TRUE(waitUntil([&] { return arrivals.size() == 2; }));
    EXPECT_EQ(arrivals, (std::vector<std::string>{"quick", "slow"}));
}

TEST_F(BlockingWorkTest, FailureTravelsInsideTheValueAndMoveOnlyValuesArrive) {
    QObject owner;
    std::optional<std::unique_ptr<std::string>> received;
    BlockingWork::run(
        &owner, [] { return std::make_unique<std::string>("could not read"); },
        [&](std::unique_ptr<std::string> error) { received = std::move(error); });
    ASSERT_TRUE(waitUntil([&] { return received.has_value(); }));
    ASSERT_TRUE(*received);
    EXPECT_EQ(**received, "could not read");
}

TEST_F(BlockingWorkTest, WorkFinishesButNothingIsDeliveredToAnOwnerThatWentAway) {
    auto owner = std::make_unique<QObject>();
    std::atomic<bool> release{false};
    std::atomic<bool> workEnded{false};
    bool delivered = false;
    BlockingWork::run(
        owner.get(),
        [&] {
            awaitFlag(release);
            workEnded = true;
            return 1;
        },
        [&](int) { delivered = true; });
    owner.reset();
    release = true;
    ASSERT_TRUE(waitUntil([&] { return workEnded.load(); }));
    // Once the pool is idle the hop is queued on the application; a marker queued after it runs
    // only after it.
    QThreadPool::globalInstance()->waitForDone();
    bool marker = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { marker = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return marker; }));
    EXPECT_FALSE(delivered);

    // Without an owner the value always arrives.
    std::optional<int> value;
    BlockingWork::run(
        nullptr, [] { return 7; }, [&](int result) { value = result; });
    ASSERT_TRUE(waitUntil([&] { return value.has_value(); }));
    EXPECT_EQ(*value, 7);
}
