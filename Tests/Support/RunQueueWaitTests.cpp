#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Support/RunQueueWait.hpp"

namespace corvane::test {
namespace {

long long threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Two threads that both want the one processor they may use: each waits for it while the other
// runs, and that wait is what the count tells.
TEST(RunQueueWaitTest, AThreadSharingItsProcessorWithABusyOneCountsItsWaitForIt) {
    cpu_set_t before;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &before)) ++cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    std::atomic<bool> done{false};
    std::thread rival([&] {
        while (!done) {
        }
    });
    const auto waited = runQueueWait();
    const long long start = threadCpuMilliseconds();
    // 60 ms of this thread's own work, however long the machine takes to give it.
    while (threadCpuMilliseconds() - start < 60) {
    }
    const auto after = runQueueWait();
    done = true;
    rival.join();
    pthread_setaffinity_np(pthread_self(), sizeof before, &before);
    EXPECT_GE(after, waited) << "the count never goes back";
    EXPECT_GT(after - waited, std::chrono::milliseconds(20)) << "the rival ran meanwhile, on the same processor";
    // Read as another process's main thread: the tests run on this process's main thread.
    EXPECT_GE(runQueueWait(getpid()), after);
    EXPECT_EQ(runQueueWait(pid_t{-1}), std::chrono::nanoseconds(0)) << "no such process";
}

}  // namespace
}  // namespace corvane::test
