#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// The timers still armed by `context` and the objects under it: each one wakes the event loop
// when its time comes.
int armedTimers(const QObject& context) {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int armed = int(dispatcher->registeredTimers(const_cast<QObject*>(&context)).size());
    for (QObject* object : context.findChildren<QObject*>()) armed += int(dispatcher->registeredTimers(object).size());
    return armed;
}

class EventLoopClockTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    QObject context;
    std::unique_ptr<IslandClock> clock = IslandClock::eventLoop(&context);
};

TEST_F(EventLoopClockTest, AWakeUpRunsOnceAndLeavesNoTimerBehind) {
    int runs = 0;
    auto task = clock->after(0.01, [&runs] { ++runs; });
    EXPECT_EQ(armedTimers(context), 1);
    ASSERT_TRUE(test::waitUntil([&] { return runs == 1; }));
    EXPECT_EQ(armedTimers(context), 0);
    EXPECT_EQ(runs, 1);
}

TEST_F(EventLoopClockTest, ACancelledOrDroppedWakeUpTakesItsTimerBack) {
    int runs = 0;
    std::vector<std::unique_ptr<IslandClock::Task>> tasks;
    // A wait put off again and again, as a pump moved to another beat is: one armed timer at a time.
    for (int i = 0; i < 5; ++i) {
        tasks.clear();
        tasks.push_back(clock->after(0.2, [&runs] { ++runs; }));
        EXPECT_EQ(armedTimers(context), 1);
    }
    tasks.front()->cancel();
    EXPECT_EQ(armedTimers(context), 0);
    tasks.clear();
    // The one that runs shows the loop went on past the time the others would have come.
    int later = 0;
    auto last = clock->after(0.25, [&later] { ++later; });
    ASSERT_TRUE(test::waitUntil([&] { return later == 1; }));
    EXPECT_EQ(runs, 0);
}

// The handle of a wake-up that has run takes back nothing: the timer it ran on may serve the next.
TEST_F(EventLoopClockTest, TheHandleOfAWakeUpThatRanTakesBackNoLaterOne) {
    int first = 0, second = 0;
    auto done = clock->after(0, [&first] { ++first; });
    ASSERT_TRUE(test::waitUntil([&] { return first == 1; }));
    auto pending = clock->after(0.02, [&second] { ++second; });
    done.reset();
    EXPECT_EQ(armedTimers(context), 1);
    ASSERT_TRUE(test::waitUntil([&] { return second == 1; }));
    EXPECT_EQ(armedTimers(context), 0);
}

TEST_F(EventLoopClockTest, AWakeUpMayCancelItselfAndScheduleTheNext) {
    int runs = 0;
    std::unique_ptr<IslandClock::Task> task;
    std::function<void()> again = [&] {
        ++runs;
        // Dropping the running task's handle from inside its own callback.
        if (runs < 3) task = clock->after(0.01, again);
    };
    task = clock->after(0.01, again);
    ASSERT_TRUE(test::waitUntil([&] { return runs == 3 && armedTimers(context) == 0; }));
}

}  // namespace
}  // namespace corvane
