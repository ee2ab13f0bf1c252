// A stream's consumer calling it off: what is queued and what comes later is dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "Foundation/AsyncStream.hpp"

namespace corvane {
namespace {

TEST(AsyncStreamCancel, TheConsumerCancelsAndThePushesAreDropped) {
    AsyncStream<int> stream;
    stream.push(1);
    stream.cancel();
    stream.push(2);
    EXPECT_TRUE(stream.isCancelled());
    EXPECT_TRUE(stream.isFinished());
    EXPECT_EQ(stream.size(), 0U);
    EXPECT_EQ(stream.pop(), std::nullopt);
}

TEST(AsyncStreamCancel, AProducerWaitingForRoomIsLetGo) {
    AsyncStream<int> stream;
    stream.setCapacity(1);
    stream.push(1);
    std::thread producer([stream] { stream.push(2); });  // waits: the stream is full
    stream.cancel();
    producer.join();
    EXPECT_EQ(stream.tryPop(), std::nullopt);
}

TEST(AsyncStreamCancel, FinishingIsNotCancelling) {
    AsyncStream<int> stream;
    stream.push(1);
    stream.finish();
    EXPECT_FALSE(stream.isCancelled());
    EXPECT_EQ(stream.pop(), 1);
    EXPECT_EQ(stream.pop(), std::nullopt);
}

// A producer that pushes a run of values tells the consumer once: the quiet pushes call no
// notification, a waiting pop still gets them, and a quiet push after the end is dropped.
TEST(AsyncStreamQuietPush, TheConsumerIsToldOnceForARun) {
    AsyncStream<int> stream;
    int told = 0;
    stream.setOnPush([&] { ++told; });
    std::optional<int> popped;
    std::thread consumer([&] { popped = stream.pop(); });
    EXPECT_TRUE(stream.pushQuietly(1));
    consumer.join();
    EXPECT_EQ(popped, 1);
    EXPECT_TRUE(stream.pushQuietly(2));
    EXPECT_TRUE(stream.pushQuietly(3));
    EXPECT_EQ(told, 0);
    stream.notifyPushed();
    EXPECT_EQ(told, 1);
    stream.push(4);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(stream.tryPop(), 2);
    EXPECT_EQ(stream.tryPop(), 3);
    EXPECT_EQ(stream.tryPop(), 4);
    stream.finish();
    EXPECT_FALSE(stream.pushQuietly(5));
    EXPECT_EQ(stream.tryPop(), std::nullopt);
}

// A consumer that waits without a clock is woken to look at what it was told besides the values:
// a waiting pop gives nullopt at once, a wake before the pop is kept for it, queued values come
// first, and a wake is given once.
TEST(AsyncStreamWake, AWaitingConsumerIsWokenOnceAfterTheQueuedValues) {
    AsyncStream<int> stream;
    std::optional<int> popped = 0;
    std::thread consumer([&] { popped = stream.pop(); });  // waits: nothing is queued
    stream.wake();
    consumer.join();
    EXPECT_EQ(popped, std::nullopt);
    EXPECT_FALSE(stream.isFinished());

    stream.wake();  // nobody waits: the next pop is told
    stream.push(1);
    EXPECT_EQ(stream.pop(), 1);
    EXPECT_EQ(stream.popFor(std::chrono::hours(1)), std::nullopt);
    // Told once: the next pop waits for a value again.
    std::thread producer([stream] { stream.push(2); });
    EXPECT_EQ(stream.pop(), 2);
    producer.join();
}

}  // namespace
}  // namespace corvane
