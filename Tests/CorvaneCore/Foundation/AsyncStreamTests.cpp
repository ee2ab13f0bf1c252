// A stream's consumer calling it off: what is queued and what comes later is dropped.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace corvane
