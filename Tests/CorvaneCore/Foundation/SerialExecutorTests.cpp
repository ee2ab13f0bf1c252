#include "Foundation/AsyncStream.hpp"
#include "Foundation/SerialExecutor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace corvane;
using namespace std::chrono_literals;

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
    SerialExecutor executor;
    std::vector<int> order;
    executor.postAfter(0.15, [&] { order.push_back(3); });
    auto cancelled = executor.postAfter(0.05, [&] { order.push_back(99); });
    executor.postAfter(0.10, [&] { order.push_back(2); });
    executor.post([&] { order.push_back(1); });
    EXPECT_TRUE(executor.cancel(cancelled));
    EXPECT_FALSE(executor.cancel(cancelled));
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (executor.pendingTimers() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    executor.submit([] {}).get();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(executor.pendingTimers(), 0u);
}

TEST(SerialExecutor, ThousandClocksNeedNoThreads) {
    SerialExecutor executor;
    std::atomic<int> fired{0};
    std::vector<SerialExecutor::TimerId> ids;
    for (int i = 0; i < 1000; ++i) ids.push_back(executor.postAfter(0.05 + i * 0.0001, [&] { ++fired; }));
    for (int i = 0; i < 1000; i += 2) executor.cancel(ids[i]);
    // Wait for the executor to drain its clocks (generously: a loaded machine may be slow).
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (executor.pendingTimers() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    executor.submit([] {}).get();
    EXPECT_EQ(executor.pendingTimers(), 0u);
    EXPECT_EQ(fired.load(), 500);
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
