#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace corvane::test {

// Ends a stall a test makes itself (a stopped server, a held connection): `release` runs once the
// test calls end(), or after `longest` if it never does, so that a program that waits on the stall
// after all lets the test fail on what it checks instead of hanging. end() waits for `release`.
class StallGuard {
public:
    StallGuard(std::chrono::milliseconds longest, std::function<void()> release);
    ~StallGuard();
    StallGuard(const StallGuard&) = delete;
    StallGuard& operator=(const StallGuard&) = delete;

    void end();

private:
    std::mutex mutex_;
    std::condition_variable over_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace corvane::test
