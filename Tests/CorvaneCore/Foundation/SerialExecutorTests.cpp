#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Foundation/AsyncStream.hpp"
#include "Foundation/SerialExecutor.hpp"
#include "Support/ManualClock.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// Ready once the thread that first asks for it has ended: its thread-local copy goes at thread
// exit, after the thread's own function (and everything that held) has returned.
struct ThreadEnd {
    std::promise<void> ended;
    ~ThreadEnd() { ended.set_value(); }
};

std::future<void> endOfThisThread() {
    thread_local ThreadEnd end;
    return end.ended.get_future();
}

}  // namespace

TEST(SerialExecutor, RunsTasksOneAtATimeInOrder) {
    SerialExecutor executor;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 100; ++i)
        executor.post([&, i] {
            if (++running > 1) overlapped = true;
            order.push_back(i);
            --running;
        });
    EXPECT_TRUE(executor.submit([&] { return executor.isCurrent(); }).get());
    EXPECT_FALSE(executor.isCurrent());
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(SerialExecutor, SubmitCarriesResultsAndExceptions) {
    SerialExecutor executor;
    EXPECT_EQ(executor.submit([] { return 42; }).get(), 42);
    auto failing = executor.submit([]() -> int { throw std::runtime_error("no"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(executor.submit([] { return 1; }).get(), 1);  // the executor goes on
}

TEST(SerialExecutor, DelayedTasksRunAtTheirDeadlinesAndCanBeCancelled) {
    auto clock = std::make_shared<test::ManualClock>();
    SerialExecutor executor("delays", clock);
    std::vector<int> order;
    executor.postAfter(0.15, [&] { order.push_back(3); });
    auto cancelled = executor.postAfter(0.05, [&] { order.push_back(99); });
    executor.postAfter(0.10, [&] { order.push_back(2); });
    executor.post([&] { order.push_back(1); });
    EXPECT_TRUE(executor.cancel(cancelled));
    EXPECT_FALSE(executor.cancel(cancelled));

    // A turn of the executor after each step: whatever was due has run by then.
    auto orderNow = [&] { return executor.submit([&] { return order; }).get(); };
    clock->advance(0.099);
    EXPECT_EQ(orderNow(), (std::vector<int>{1}));
    EXPECT_EQ(executor.pendingTimers(), 2u);
    clock->advance(0.001);
    EXPECT_EQ(orderNow(), (std::vector<int>{1, 2}));
    clock->advance(0.05);
    EXPECT_EQ(orderNow(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(executor.pendingTimers(), 0u);
}

TEST(SerialExecutor, AWaitingWorkerWakesWhenTheClockPassesItsDeadline) {
    auto clock = std::make_shared<test::ManualClock>();
    SerialExecutor executor("wakes", clock);
    std::promise<SerialExecutor::TimePoint> ranAt;
    executor.postAfter(5, [&] { ranAt.set_value(clock->now()); });
    auto start = clock->now();
    auto future = ranAt.get_future();
    // Nothing else is posted: only the clock can wake the worker.
    clock->advance(4.0);
    executor.submit([] {}).get();
    EXPECT_EQ(future.wait_for(0s), std::future_status::timeout);
    clock->advance(1.0);
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(future.get() - start, 5s);
}

TEST(SerialExecutor, ThousandClocksNeedNoThreads) {
    auto clock = std::make_shared<test::ManualClock>();
    SerialExecutor executor("clocks", clock);
    std::atomic<int> fired{0};
    std::vector<SerialExecutor::TimerId> ids;
    for (int i = 0; i < 1000; ++i) ids.push_back(executor.postAfter(0.05 + i * 0.0001, [&] { ++fired; }));
    for (int i = 0; i < 1000; i += 2) executor.cancel(ids[i]);
    clock->advance(0.05 + 1000 * 0.0001);
    executor.submit([] {}).get();
    EXPECT_EQ(executor.pendingTimers(), 0u);
    EXPECT_EQ(fired.load(), 500);
}

TEST(SerialExecutor, ATaskThatThrowsIsLoggedAndTheWorkerGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> failure;
        const char* logged;
    } cases[] = {
        {"std::exception", [] { throw std::runtime_error("the disk is full"); }, "a task failed: the disk is full"},
        {"std::exception subclass", [] { throw std::out_of_range("index 7"); }, "a task failed: index 7"},
        {"anything else", [] { throw 42; }, "a task failed with an exception that is no std::exception"},
    };
    auto clock = std::make_shared<test::ManualClock>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture capture;
        SerialExecutor executor("failing", clock);
        executor.post(c.failure);
        EXPECT_EQ(executor.submit([] { return 1; }).get(), 1);  // the same worker goes on
        EXPECT_TRUE(capture.contains("failing", c.logged));

        // A delayed task is logged the same way.
        executor.postAfter(1, c.failure);
        clock->advance(1.0);
        EXPECT_EQ(executor.submit([] { return 2; }).get(), 2);
        size_t failures = 0;
        for (const auto& line : capture.lines())
            failures += line.category == "failing" && line.level == LogLevel::error && line.message == c.logged;
        EXPECT_EQ(failures, 2u);
    }
}

TEST(SerialExecutor, DestroyedFromItsOwnTaskItDropsTheQueueAndTheWorkerEnds) {
    // The executor alone, and an object owning it whose tasks use its other members: both are
    // destroyed by a task of the executor, as a server may be by its own completion handler.
    struct Owner {
        std::vector<int> seen;
        std::unique_ptr<SerialExecutor> executor;
    };
    struct Case {
        const char* name;
        bool destroyOwner;
    } cases[] = {{"the executor", false}, {"its owner", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<test::ManualClock>();
        auto owner = std::make_unique<Owner>();
        owner->executor = std::make_unique<SerialExecutor>("self", clock);
        Owner* raw = owner.get();

        std::promise<void> gate;  // holds the worker in the destroying task until all is queued
        std::promise<std::future<void>> workerEnd;
        std::promise<bool> afterDestruction;
        raw->executor->post([&, raw] {
            workerEnd.set_value(endOfThisThread());
            gate.get_future().wait();
            if (c.destroyOwner)
                owner.reset();
            else
                raw->executor.reset();
            // Still on the worker, inside the task that destroyed it.
            afterDestruction.set_value(true);
        });
        bool droppedTaskRan = false;
        auto droppedResult = raw->executor->submit([raw] { return raw->seen.size(); });
        raw->executor->post([raw, &droppedTaskRan] {
            raw->seen.push_back(1);
            droppedTaskRan = true;
        });
        auto released = std::make_shared<int>(0);
        raw->executor->postAfter(1, [raw, released] { raw->seen.push_back(2); });
        gate.set_value();

        EXPECT_TRUE(afterDestruction.get_future().get());
        auto ended = workerEnd.get_future().get();
        ASSERT_EQ(ended.wait_for(10s), std::future_status::ready) << "the worker did not end";
        clock->advance(2.0);
        EXPECT_FALSE(droppedTaskRan);
        EXPECT_THROW(droppedResult.get(), std::future_error);  // a broken promise, not a hang
        EXPECT_EQ(released.use_count(), 1);                    // the timer's task was destroyed unrun
        EXPECT_EQ(clock.use_count(), 1);                       // the worker let go of the shared state
    }
}

TEST(SerialExecutor, ShutdownFromItsOwnTaskStillRunsWhatIsQueued) {
    auto executor = std::make_unique<SerialExecutor>("shutdown");
    SerialExecutor* raw = executor.get();
    std::vector<int> order;
    std::promise<void> gate, shutDown;
    raw->post([&, raw] {
        gate.get_future().wait();
        raw->shutdown();  // returns at once: the worker cannot wait for itself
        order.push_back(1);
        shutDown.set_value();
    });
    raw->post([&] { order.push_back(2); });
    gate.set_value();
    shutDown.get_future().wait();
    raw->post([&] { order.push_back(3); });  // taken no more
    EXPECT_EQ(raw->postAfter(0, [&] { order.push_back(4); }), 0u);
    executor.reset();  // joins once what was queued before the shutdown has run
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(AsyncStream, DeliversInOrderAcrossThreadsAndFinishes) {
    AsyncStream<int> stream;
    std::atomic<int> notified{0};
    stream.setOnPush([&] { ++notified; });
    std::thread producer([stream] {
        for (int i = 0; i < 1000; ++i) stream.push(i);
        stream.finish();
    });
    int expected = 0;
    while (auto value = stream.pop()) EXPECT_EQ(*value, expected++);
    producer.join();
    EXPECT_EQ(expected, 1000);
    EXPECT_GE(notified.load(), 1000);
    stream.push(5);  // pushes after finish are dropped
    EXPECT_FALSE(stream.tryPop().has_value());
    EXPECT_FALSE(AsyncStream<int>().popFor(10ms).has_value());
}

TEST(AsyncStream, AFullStreamHoldsItsProducerUntilAValueIsTakenOrItFinishes) {
    AsyncStream<int> stream;
    stream.setCapacity(2);
    std::atomic<int> pushed{0};
    std::thread producer([&] {
        for (int i = 0; i < 4; ++i) {
            stream.push(i);
            ++pushed;
        }
    });
    ASSERT_TRUE(test::waitUntil([&] { return pushed.load() == 2; }));
    // A push that wrongly went through would show here; a blocked producer announces nothing, so
    // it is given a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pushed.load(), 2);  // the third waits for room
    EXPECT_FALSE(stream.waitForRoom(2, std::chrono::milliseconds(10)));
    EXPECT_EQ(stream.tryPop(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return pushed.load() == 3; }));
    EXPECT_EQ(stream.size(), 2u);
    // Finishing releases a waiting producer; what it pushed after that is not kept.
    stream.finish();
    producer.join();
    EXPECT_EQ(pushed.load(), 4);
    EXPECT_EQ(stream.tryPop(), 1);
    EXPECT_EQ(stream.tryPop(), 2);
    EXPECT_EQ(stream.tryPop(), std::nullopt);
    EXPECT_TRUE(stream.waitForRoom(1, std::chrono::milliseconds(0)));
}
